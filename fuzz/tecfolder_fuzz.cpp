// The scan of a TEC font folder over a folder built from the input: the catalogue of its valid
// fonts, then every catalogued file loaded and a glyph drawn from it. The input is a run of
// records, each
//   kind (1 byte, low two bits: 0 a file, 1 a folder, 2 a symbolic link to the first record's file
//   (dangling before there is one), 3 a symbolic link to the folder itself),
//   name length (1 byte), name ("/" and NUL become "_"), content length (2 bytes, little-endian),
//   content,
// so names, their order and the mix of files, folders and links are fuzzed with the contents.
#include "support/FuzzCheck.h"
#include "reader/engine/fonts/TecFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kMaxRecords = 40;

// The run's own temporary folder, removed at exit.
struct Scratch {
    fs::path path;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "tecfolder_fuzz.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Scratch()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

const fs::path& scratch()
{
    static const Scratch folder;
    return folder.path;
}

// The folder of one input, emptied when the input is done.
struct FontFolder {
    fs::path path = scratch() / "fonts";
    FontFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
        fs::create_directory(path);
    }
    ~FontFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
        tecClearRegistry();
    }
};

void buildFolder(const fs::path& folder, const uint8_t* data, size_t size)
{
    size_t at = 0;
    std::string firstFile;
    for (int record = 0; record < kMaxRecords && at + 2 <= size; ++record) {
        const uint8_t kind = data[at];
        const size_t nameLength = data[at + 1];
        at += 2;
        std::string name(reinterpret_cast<const char*>(data + at), std::min(nameLength, size - at));
        at += name.size();
        size_t contentLength = 0;
        if (at + 2 <= size) {
            contentLength = data[at] | (size_t(data[at + 1]) << 8);
            at += 2;
        }
        contentLength = std::min(contentLength, size - at);
        for (char& c : name)
            if (c == '/' || c == 0)
                c = '_';
        if (name.empty() || name == "." || name == "..")
            name = "_" + std::to_string(record);
        const fs::path path = folder / name;
        std::error_code error;
        if ((kind & 3) == 1) {
            fs::create_directory(path, error);
        } else if ((kind & 3) == 2) {
            fs::create_symlink(firstFile.empty() ? std::string("missing.TEC") : firstFile, path, error);
        } else if ((kind & 3) == 3) {
            fs::create_symlink(".", path, error);
        } else {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data + at), std::streamsize(contentLength));
            if (firstFile.empty() && out)
                firstFile = name;
        }
        at += contentLength;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FontFolder folder;
    buildFolder(folder.path, data, size);
    const std::string prefix = folder.path.string() + "/";

    TecCatalogEntry catalogue[kTecCatalogCapacity];
    CHECK(tecScanFolder(folder.path.c_str(), catalogue, kTecCatalogCapacity) == kTecOk);
    int valid = 0;
    std::set<std::string> paths;
    for (const TecCatalogEntry& entry : catalogue) {
        if (!(entry.flags & kTecEntryValid))
            break;
        ++valid;
        const std::string& path = entry.path;
        CHECK(path.find('\0') == std::string::npos);
        CHECK(path.compare(0, prefix.size(), prefix) == 0);
        CHECK(paths.insert(path).second);
        // A catalogued font was a valid header when scanned; loading checks the rest of it.
        const int slot = tecLoadFont(entry.path.c_str());
        if (slot < 0)
            continue;
        uint16_t output[kTecMaxGlyphUnits];
        TecFontSelector font { static_cast<uint8_t>(entry.sizes[0] & 0xF0), entry.fontId };
        TecGlyphRequest request;
        request.font = &font;
        request.output = output;
        for (uint16_t code : { uint16_t(0x41), uint16_t(0x20), uint16_t(0xA082) }) {
            request.code = code;
            (void)tecRenderGlyph(&request);
        }
    }
    CHECK(valid < kTecCatalogCapacity);
    CHECK(catalogue[valid].flags & kTecEntryEnd);
    return 0;
}
