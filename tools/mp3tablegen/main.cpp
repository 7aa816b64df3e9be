// mp3tablegen OUT.cpp: writes the Layer III decoder's derived tables (powers, transform cosines
// and windows, Huffman lookups) as C++ source, the file plugins/mp3decoder/frame/
// Mp3DerivedTables.cpp. The decoder computes none of them at run time. The file is replaced only
// by a whole one (platform/outputfile). Exit status: 0 written, 1 not written, 2 bad arguments.
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/args/CommandLine.h"
#include "writers/mp3tables/Mp3TableBuild.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const toolargs::Usage kUsage { "mp3tablegen", "usage: mp3tablegen OUT.cpp\n",
    "Writes the Layer III decoder's derived tables as the C++ source OUT.cpp\n"
    "(plugins/mp3decoder/frame/Mp3DerivedTables.cpp).\n"
    "Exit status: 0 written, 1 not written, 2 bad arguments.\n" };

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, {});
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    if (arguments.operands().size() != 1)
        return arguments.refuse();
    const std::string out = arguments.operands()[0];
    std::ostringstream text;
    try {
        mp3gen::writeTablesSource(text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mp3tablegen: %s\n", e.what());
        return 1;
    }
    const std::string source = text.str();
    std::string message;
    if (!platform::writeWholeFile(out.c_str(), source.data(), source.size(), &message)) {
        std::fprintf(stderr, "mp3tablegen: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
