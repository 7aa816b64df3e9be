// dsptables: writes the signal library's generated table sources from their formulas, or checks
// that a checked-in source still equals what the formulas give.
//   dsptables <set> <output.cpp>            write
//   dsptables --check <set> <checked-in.cpp>  exit 1 when the file differs
#include "GeneratorTableSource.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct TableSet {
    const char* name;
    void (*write)(std::ostream&);
};

const TableSet kSets[] = {
    { "generators", writeGeneratorTables },
};

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::cerr << "usage: dsptables [--check] <set> <file.cpp>\n";
        return 2;
    }
    const std::string setName = argv[check ? 2 : 1];
    const std::string path = argv[check ? 3 : 2];
    for (const TableSet& set : kSets) {
        if (setName != set.name)
            continue;
        std::ostringstream text;
        set.write(text);
        if (check) {
            std::ifstream in(path, std::ios::binary);
            const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (stored == text.str())
                return 0;
            std::cerr << path << " differs from its formulas: run dsptables " << setName << " " << path
                      << "\n";
            return 1;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.close();
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "unknown table set " << setName << "\n";
    return 2;
}
