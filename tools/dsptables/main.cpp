// dsptables [--check] SOURCE_ROOT: writes every generated table source of the signal library
// under SOURCE_ROOT, or with --check compares them with what is there and names each that differs.
#include "TableSource.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const dsptables::TableSource kSources[] = {
    { "reader/dsp/fft/DspFftTables.cpp", dsptables::writeFftTables },
};

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: dsptables [--check] SOURCE_ROOT\n");
        return 2;
    }
    const std::string root = argv[argc - 1];
    int status = 0;
    for (const auto& source : kSources) {
        const std::string path = root + "/" + source.path;
        const std::string text = source.write();
        if (check) {
            std::string present;
            if (!readFile(path, present)) {
                std::fprintf(stderr, "dsptables: cannot read %s\n", path.c_str());
                status = 1;
            } else if (present != text) {
                std::fprintf(
                    stderr, "dsptables: %s differs from its formulas; regenerate it\n", path.c_str());
                status = 1;
            }
        } else if (!writeFile(path, text)) {
            std::fprintf(stderr, "dsptables: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
