// Writes the seeds of the main-document fuzz target: the rich document of the loader's tests in
// its plain and extended (non-zero end bytes) forms, with segments by reference everywhere, and
// a few small documents; each seed holds the entries the loader reads, joined as the target
// splits them. Each seed is replaced only by a whole file (platform/outputfile).
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tests/support/container/MainDocumentFuzzInput.h"
#include "tests/support/container/RichMainDocument.h"
#include "writers/container/MainDocumentWriter.h"
#include "tools/support/args/CommandLine.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "maindocseeds", "usage: maindocseeds SEED-FOLDER\n",
    "Writes the seeds of the main-document fuzz target into the folder.\n"
    "Exit status: 0 written, 1 a seed could not be made or written, 2 bad arguments.\n" };

bool writeSeed(const std::string& folder, const char* name, const MainDocumentPlan& plan)
{
    ContainerPlan container;
    QString error;
    if (!addMainDocument(plan, &container, &error)) {
        std::fprintf(stderr, "maindocseeds: %s: %s\n", name, error.toUtf8().constData());
        return false;
    }
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (const ContainerEntryPlan& entry : container.entries)
        entries[entry.name.toStdString()] = std::vector<std::uint8_t>(entry.data.begin(), entry.data.end());
    const std::string bytes = joinMainDocumentFuzzInput(entries);
    const std::string path = folder + "/" + name;
    std::string message;
    if (!platform::writeWholeFile(path.c_str(), bytes.data(), bytes.size(), &message)) {
        std::fprintf(stderr, "maindocseeds: %s\n", message.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, {});
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    if (arguments.operands().size() != 1)
        return arguments.refuse();
    const std::string folder = arguments.operands()[0];
    bool ok = writeSeed(folder, "rich.bin", richMainDocument());

    MainDocumentPlan extended = richMainDocument();
    extended.damage["nonZeroEndByte"] = "";
    ok = writeSeed(folder, "rich-end-bytes.bin", extended) && ok;

    MainDocumentPlan byReference = richMainDocument();
    for (DocEntryPlan& entry : byReference.entries)
        entry.form = DocEntryPlan::SegmentForm::ByReference;
    byReference.entries[0].anchors = { { "0007", 4, 0 } };
    ok = writeSeed(folder, "by-reference.bin", byReference) && ok;

    MainDocumentPlan minimal;
    DocEntryPlan only;
    only.id = "p00001";
    only.textEntry = "text/p1.xml";
    only.text = "<p>a</p>";
    minimal.entries.push_back(only);
    ok = writeSeed(folder, "minimal.bin", minimal) && ok;

    MainDocumentPlan empty = minimal;
    empty.entries[0].text.clear();
    empty.entries[0].textEntry = "text/empty.xml";
    ok = writeSeed(folder, "empty-text.bin", empty) && ok;
    return ok ? 0 : 1;
}
