// mp3tablegen OUT.cpp: writes the Layer III decoder's derived tables (powers, transform cosines
// and windows, Huffman lookups) as C++ source, the file plugins/mp3decoder/frame/
// Mp3DerivedTables.cpp. The decoder computes none of them at run time.
#include "writers/mp3tables/Mp3TableBuild.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mp3tablegen OUT.cpp\n");
        return 2;
    }
    std::ostringstream text;
    try {
        mp3gen::writeTablesSource(text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mp3tablegen: %s\n", e.what());
        return 1;
    }
    const std::string path = std::string(argv[1]);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.close();
        if (!out) {
            std::fprintf(stderr, "mp3tablegen: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "mp3tablegen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
