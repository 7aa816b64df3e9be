// tlfdump BOOK [--extract NAME OUT]
// Prints the container's version, magic and book information, then each entry: name, size,
// digest kind and whether its digest verified. --extract writes the entry NAME's bytes to OUT, which
// is replaced only by a whole file and is never a folder, a FIFO, a device or the book itself.
// Exit status: 0 every entry verified (or the entry extracted), 1 the book is refused, an entry
// failed or OUT cannot be written, 2 bad arguments.
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/container/ContainerFault.h"
#include "tools/support/args/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "tlfdump", "usage: tlfdump BOOK [--extract NAME OUT]\n",
    "Prints the book container's version, magic and book information, then each entry: name,\n"
    "size, digest kind and whether its digest verified. --extract writes the entry NAME's bytes\n"
    "to OUT instead.\n"
    "Exit status: 0 every entry verified (or the entry extracted), 1 the book is refused, an\n"
    "entry failed or OUT cannot be written, 2 bad arguments.\n" };

// Nothing a container addresses ends beyond its last entry: a header at a 32-bit offset, its data
// 61 bytes on, as long as a signed 32-bit length allows (blocks end sooner: 5 bytes and a length).
constexpr std::uint64_t kMaxContainerBytes = 0xFFFFFFFFull + 61 + 0x7FFFFFFFull;

struct OpenContainer {
    int handle;
    ~OpenContainer()
    {
        if (handle >= 0)
            bvfClose(handle);
    }
};

int extract(int handle, const char* name, const char* out)
{
    const int size = bvfEntrySize(handle, name);
    if (size < 0) {
        std::fprintf(stderr, "tlfdump: %s: no such entry (%d)\n", name, size);
        return 1;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size) + 1);
    const int status = bvfReadEntry(handle, name, data.data());
    if (status < 0) {
        std::fprintf(stderr, "tlfdump: %s: read failed (%d)\n", name, status);
        return 1;
    }
    std::string message;
    if (!platform::writeWholeFile(out, data.data(), static_cast<std::size_t>(size), &message)) {
        std::fprintf(stderr, "tlfdump: %s\n", message.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, { { "--extract", "an entry name" } });
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    const bool extracts = arguments.isSet("--extract");
    const std::vector<std::string>& paths = arguments.operands();
    if (paths.size() != (extracts ? 2 : 1))
        return arguments.refuse();
    const char* book = paths[0].c_str();
    // What the path is and whether it can hold a container, judged before the container is opened.
    if (platform::InputFile input(book, { kMaxContainerBytes, false, "a book container" }); !input.isOpen()) {
        std::fprintf(stderr, "tlfdump: %s: cannot open: %s\n", book, input.reason().c_str());
        return 1;
    }
    OpenContainer container { bvfOpen(book) };
    if (container.handle < 0) {
        // The cause on the first line (the status message, laid out in lines for a message box,
        // joined), then the container's fault on a line of its own, the line render-page gives.
        std::string cause = containerStatusMessage(container.handle);
        cause.erase(std::remove(cause.begin(), cause.end(), '\n'), cause.end());
        const std::string fault = bvfFaultText();
        std::fprintf(stderr, "tlfdump: %s: cannot open: %s (status %d)\n%s%s", book, cause.c_str(),
            container.handle, fault.c_str(), fault.empty() ? "" : "\n");
        return 1;
    }
    const int handle = container.handle;
    if (extracts)
        return extract(handle, arguments.value("--extract").c_str(), paths[1].c_str());

    char idKey[128], idValue[64], text1[256], text2[256], text3[256], text4[256], format[32];
    char magic[5];
    int failures = 0;
    if (bvfBookInfoByHandle(handle, idKey, idValue, text1, text2, text3, text4, format, magic) < 0) {
        std::fprintf(stderr, "tlfdump: %s: no book information\n", book);
        return 1;
    }
    char version[5] = {};
    if (std::FILE* file = std::fopen(book, "rb")) {
        char head[8];
        if (std::fread(head, 1, 8, file) == 8)
            std::memcpy(version, head + 4, 4);
        std::fclose(file);
    }
    std::printf("version: %s\n", version);
    std::printf("magic: %s\nformat: %s\nid: %s%s\ntext1: %s\ntext2: %s\ntext3: %s\ntext4: %s\n", magic,
        format, idKey, idValue, text1, text2, text3, text4);
    const int count = bvfEntryCount(handle);
    std::printf("entries: %d\n", count);
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const int nameStatus = bvfEntryName(handle, i, &name);
        if (nameStatus < 0) {
            std::printf("%d\t(no name: %d)\tfailed\n", i, nameStatus);
            ++failures;
            continue;
        }
        const int size = bvfEntrySize(handle, name);
        if (size < 0) {
            std::printf("%s\t(size: %d)\tfailed\n", name, size);
            ++failures;
            continue;
        }
        const int kind = bvfEntryDigestKind(handle, name);
        const int status = kind < 0 ? kind : bvfVerifyEntry(handle, name);
        if (status < 0)
            ++failures;
        const char* kindName = kind == 0 ? "sha1" : kind == 1 ? "crc" : "unknown";
        std::printf("%s\t%d\t%s\t%s\n", name, size, kindName, status < 0 ? "failed" : "verified");
    }
    return failures == 0 ? 0 : 1;
}
