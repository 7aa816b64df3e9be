// xmltree-dump FILE...: each file as the text of a container entry, read in a full pass into the
// document tree and printed one node a line ("== FILE" first when several are given).
// Only a whole text is printed. A file is refused, with a message naming the cause and no tree,
// when it is not a regular file, is empty or larger than any entry, declares an encoding other
// than UTF-8 or Shift_JIS, is not UTF-8 where it declares no other encoding, holds no element, or
// ends inside an element (a text cut short). Exit status 0 when every file printed, 1 when any
// was refused, 2 without a file.
#include "platform/inputfile/InputFile.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "tools/support/xml/InMemoryBook.h"
#include "tools/support/args/CommandLine.h"
#include "tools/support/xml/TreeDump.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "xmltree-dump", "usage: xmltree-dump FILE...\n",
    "Reads each structured-book XML text (UTF-8 or Shift_JIS) into the engine's document tree and\n"
    "prints the tree, one node a line (\"== FILE\" first when several are given).\n"
    "Exit status: 0 every file printed, 1 a file was refused (and no tree printed for it),\n"
    "2 no file named or bad arguments.\n" };

// An entry's data length is a signed 32-bit value in the container's directory.
constexpr std::uint64_t kMaxEntryBytes = 0x7FFFFFFF;

// The elements the reader reported while the tree was built: how many, and which are open.
struct ElementCount {
    std::size_t started = 0;
    std::vector<std::string> open;
};
ElementCount elements;

int countStartElement(const char* name, int attributeCount, const char* attributes, int attributeBytes,
    std::uint32_t sourceOffset)
{
    ++elements.started;
    elements.open.emplace_back(name);
    return onTreeStartElement(name, attributeCount, attributes, attributeBytes, sourceOffset);
}

void countEndElement(const char* name)
{
    // The reader hands over an end tag without matching it to its start.
    if (!elements.open.empty())
        elements.open.pop_back();
    onTreeEndElement(name);
}

// Where the bytes stop being well-formed UTF-8: the offset of the first byte that is not part of a
// character, or -1 when all are; `isCutAtEnd` when that is a character the data ends inside.
long long firstNonUtf8Byte(const std::string& bytes, bool& isCutAtEnd)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    isCutAtEnd = false;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = p[i];
        std::size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return static_cast<long long>(i);
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == size) {
                isCutAtEnd = true;
                return static_cast<long long>(i);
            }
            const unsigned char lowest = k == 1 ? low : 0x80;
            const unsigned char highest = k == 1 ? high : 0xBF;
            if (p[i + k] < lowest || p[i + k] > highest)
                return static_cast<long long>(i);
        }
        i += length;
    }
    return -1;
}

// Reads one file into the tree: an empty string when it is whole, else why it is refused.
std::string readTree(InMemoryBook& book, XmlReaderState& state, const char* path)
{
    platform::InputFile input(path, { kMaxEntryBytes, false, "a structured-book text" });
    std::string bytes;
    if (!input.readAll(bytes))
        return input.reason();
    book.setEntry("text", bytes);
    elements = ElementCount {};
    xmlSetCallbacks(&state, countStartElement, countEndElement, onTreeCharacters, 1);
    beginTreeParseFull(0, static_cast<std::uint32_t>(bytes.size()), nullptr);
    xmlParse("text");
    if (state.encodingRefused)
        return "declares an encoding other than UTF-8 or Shift_JIS";
    bool isCutAtEnd = false;
    const long long bad = engine().xmlEncodingIsSjis ? -1 : firstNonUtf8Byte(bytes, isCutAtEnd);
    if (bad >= 0 && !isCutAtEnd) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[bad]));
        return std::string("is not UTF-8 text (byte ") + byte + " at offset " + std::to_string(bad)
            + ") and declares no other encoding";
    }
    if (elements.started == 0)
        return "holds no XML element";
    if (!elements.open.empty())
        return "ends inside the element <" + elements.open.back() + "> ("
            + std::to_string(elements.open.size()) + " left open): the text is cut short";
    if (isCutAtEnd)
        return "ends inside a character: the text is cut short";
    return std::string();
}

} // namespace

int main(int argc, char** argv)
{
    toolargs::CommandLine arguments(kUsage, {});
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    const std::vector<std::string>& files = arguments.operands();
    if (files.empty())
        return arguments.refuse();
    InMemoryBook book;
    auto state = std::make_unique<XmlReaderState>();
    int status = 0;
    for (const std::string& file : files) {
        const std::string refusal = readTree(book, *state, file.c_str());
        if (!refusal.empty()) {
            std::fprintf(stderr, "xmltree-dump: %s: %s\n", file.c_str(), refusal.c_str());
            status = 1;
            continue;
        }
        if (files.size() > 1)
            std::printf("== %s\n", file.c_str());
        const std::string dump = dumpDocumentTree();
        std::fwrite(dump.data(), 1, dump.size(), stdout);
    }
    freeDocumentTree();
    return status;
}
