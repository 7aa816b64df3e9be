// dsptables ROOT: writes the signal library's generated table sources under the repository root
// ROOT. dsptables --check ROOT: compares them with the files there and exits 1 on a difference
// (the tables test runs this). Each file is replaced only by a whole one (platform/outputfile).
#include "TableSource.h"

#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/args/CommandLine.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

const toolargs::Usage kUsage { "dsptables", "usage: dsptables [--check] ROOT\n",
    "Writes the signal library's generated table sources under the repository root ROOT from\n"
    "their formulas; --check compares them with the files there instead.\n"
    "Exit status: 0 done (the same), 1 a file differs or could not be written, 2 bad arguments.\n" };

// Every table is computed in memory before main compares or writes the first file.
std::vector<dsptables::TableSource> allTables()
{
    return { dsptables::expLogTables(), dsptables::sqrtTables(), dsptables::generatorTables(),
        dsptables::dctTables(), dsptables::windowTables(), dsptables::fftTables() };
}

// Returns false only when the file cannot be opened. An empty file gives an empty text and true.
bool readFile(const std::string& path, std::string& text)
{
    // Binary mode keeps line ends as they are, so the check compares exact bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, { { "--check" } });
    // The test is for a value being present, not for its being nonzero: a status of 0 ends the run
    // as well.
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    if (arguments.operands().size() != 1)
        return arguments.refuse();
    const bool check = arguments.isSet("--check");
    const std::string root = arguments.operands()[0];
    int status = 0;
    // A failure sets the status but does not stop the loop, so one run reports every differing or
    // unwritable file. After a failed write, the other files may already have been replaced.
    for (const dsptables::TableSource& source : allTables()) {
        const std::string path = root + "/" + source.path;
        if (check) {
            std::string current;
            // A file that cannot be opened counts as different, so a missing table source fails
            // the check too.
            if (!readFile(path, current) || current != source.text) {
                std::fprintf(stderr, "dsptables: %s differs from its formulas; run dsptables %s\n",
                    path.c_str(), root.c_str());
                status = 1;
            }
        } else if (std::string message; !platform::writeWholeFile(
                       path.c_str(), source.text.data(), source.text.size(), &message)) {
            std::fprintf(stderr, "dsptables: %s\n", message.c_str());
            status = 1;
        }
    }
    // Stays 1 once any file has failed, whatever the later ones do.
    return status;
}
