// Fuzz target for book containers: the input is written to a file, which is probed, asked for its
// book information and format by path, then opened; every entry is listed, sized, verified, read
// whole and read at an offset, and the record operations run on the main document.
#include "support/FuzzCheck.h"
#include "reader/structured/container/BookContainer.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& inputPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/container-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = inputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;

    const int probe = bvfProbe(path.c_str());
    char idValue[64], text1[256], text2[256], text3[256], text4[256], format[32], magic[5];
    const int info = bvfBookInfoByPath(path.c_str(), idValue, text1, text2, text3, text4);
    CHECK(info <= 0);
    bvfFormatByPath(path.c_str(), format, magic);

    const int handle = bvfOpen(path.c_str());
    CHECK(handle < 256);
    if (handle < 0)
        return 0;
    CHECK(probe == 0);
    // Only a head with the magic and a version field of digits ("2.10") opens.
    const auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
    CHECK(size >= 8 && data[1] == 'V' && data[2] == 'F' && data[3] == 'A' && digit(data[4]) && data[5] == '.'
        && digit(data[6]) && digit(data[7]));
    char idKey[128];
    bvfBookInfoByHandle(handle, idKey, idValue, text1, text2, text3, text4, format, magic);
    for (const char* pattern : { static_cast<const char*>(nullptr), "png", "bvf", "txt" }) {
        const char** list = nullptr;
        const int count = bvfListEntries(handle, pattern, &list);
        CHECK(count <= 0 || list[count] == nullptr);
        bvfFreeList(list);
    }
    const int count = bvfEntryCount(handle);
    CHECK(count >= 0);
    std::vector<std::uint8_t> buffer;
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (bvfEntryName(handle, i, &name) < 0)
            continue;
        const int entrySize = bvfEntrySize(handle, name);
        if (entrySize < 0)
            continue;
        CHECK(static_cast<std::size_t>(entrySize) <= size);
        // Every other entry is only verified first, so that each kind of first use is fuzzed;
        // whatever the first use found, a whole read finds too.
        const bool isVerifiedFirst = i % 2 == 0;
        const int verified = isVerifiedFirst ? bvfVerifyEntry(handle, name) : 0;
        buffer.assign(static_cast<std::size_t>(entrySize) + 1, 0);
        std::int64_t got = -1;
        if (entrySize > 0 && bvfReadEntryAt(handle, name, entrySize / 2, entrySize, &got, buffer.data()) == 0)
            CHECK(got == entrySize - entrySize / 2);
        const int read = bvfReadEntry(handle, name, buffer.data());
        CHECK(!isVerifiedFirst || (verified == 0) == (read == 0));
    }
    const char* main = nullptr;
    if (bvfMainDocumentEntry(handle, &main) == 0 && main != nullptr) {
        const int recordSize = bvfRecordSize(handle, main, 0);
        if (recordSize > 0) {
            buffer.assign(static_cast<std::size_t>(recordSize), 0);
            CHECK(bvfReadRecord(handle, main, 0, buffer.data()) == 0);
        }
    }
    CHECK(bvfClose(handle) == 0);
    return 0;
}
