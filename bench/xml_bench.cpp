// The XML reader and the document tree against libexpat (Debian libexpat1-dev, linked into this
// benchmark only), over about 2 MB of generated book text in UTF-8 and in Shift_JIS. Expat reads
// Shift_JIS through an unknown-encoding handler that maps the same characters. Tokenizer: every
// start tag, end tag and text run handed to callbacks that count them. Tree: ours pages through
// the whole entry in window passes (each window built, then dropped); expat's handlers build an
// equivalent tree (a node per element and per text, text copied into one buffer) and free it per
// window of the same size. One run each; the counter "ratio" is our time over expat's (goal at most
// 2), also printed.
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/engine/xml/XmlSjisUnits.h"
#include "tools/support/xml/InMemoryBook.h"
#include "tests/support/xml/RandomBookText.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextBytes = 2 * 1024 * 1024;

// Both texts are built on the first call, whichever is asked for, and then reused. compare() calls
// this before its timed loop, so that generating and encoding the text never counts as parsing
// time.
const std::string& bookText(bool sjis)
{
    static const std::string utf8 = RandomBookText(7).body(false, "UTF-8", kTextBytes);
    // The request is raised to 2,264,924 bytes, 92 % of which is about 2,083,730, so that both
    // encodings give a parser nearly the same number of bytes.
    static const std::string shiftJis = [] {
        // Shift_JIS takes about 92 % of the UTF-8 bytes for this mix.
        const std::string text = RandomBookText(7).body(true, "Shift_JIS", kTextBytes * 108 / 100);
        // The pointer owns the encoded buffer until the string has copied it; a failed conversion
        // gives an empty text.
        MallocPtr<char> encoded(stringToSjis(QString::fromStdString(text)));
        return std::string(encoded ? encoded.get() : "");
    }();
    return sjis ? shiftJis : utf8;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- Ours -------------------------------------------------------------------------------------

long ourEvents = 0;

int countStart(const char*, int, const char*, int, std::uint32_t)
{
    ++ourEvents;
    return 1;
}
void countEnd(const char*)
{
    ++ourEvents;
}
// A run counts by its length, so five units add 5 where a tag adds 1. Expat's count adds UTF-8
// bytes instead, so the two totals differ for Japanese text and are not meant to be compared.
int countCharacters(const std::uint16_t*, int count, std::uint32_t, std::uint32_t)
{
    ourEvents += count;
    return 1;
}

long ourTokenizer(InMemoryBook& book, XmlReaderState& state)
{
    ourEvents = 0;
    xmlSetCallbacks(&state, countStart, countEnd, countCharacters, 1);
    xmlSetUserData(0, static_cast<std::uint32_t>(book.entries["text"].size()), nullptr);
    xmlParse("text");
    return ourEvents;
}

// Window after window to the end of the entry, each built in a fresh tree.
long ourTree(InMemoryBook& book, XmlReaderState& state)
{
    long units = 0;
    xmlSetCallbacks(&state, onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
    beginTreeParse(0, 0, static_cast<std::uint32_t>(book.entries["text"].size()), nullptr, nullptr);
    xmlParse("text");
    // The first window is counted here because the loop drops the standing tree before it builds
    // the next one. An entry that fits one window never enters the loop.
    units += documentTree()->textUsed;
    while (xmlAtEnd() == kXmlStopped) {
        resetDocumentTree();
        xmlParseAll();
        units += documentTree()->textUsed;
    }
    return units;
}

// ---- Expat --------------------------------------------------------------------------------------

int XMLCALL convertSjis(void*, const char* bytes)
{
    // The casts matter where char is signed: lead byte 0x82 would otherwise arrive as -126.
    return sjisPairUnit(static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]));
}

// Expat calls this only for an encoding it does not know itself, so the UTF-8 text never gets
// here. The name must match exactly, case included; refusing it makes the parse fail.
int XMLCALL shiftJisEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    if (std::strcmp(name, "Shift_JIS") != 0)
        return XML_STATUS_ERROR;
    // A map value of zero or more is the character itself, -2 marks the first byte of a pair that
    // goes to convertSjis, and -1 is an invalid byte. So 0x41 maps to itself, 0xB1 to 0xFF61 +
    // 0x10 = 0xFF71, 0x82 to -2 and 0xA0 to -1.
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80)
            info->map[b] = b;
        else if (b >= 0xA1 && b <= 0xDF)
            info->map[b] = 0xFF61 + (b - 0xA1);
        else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
            info->map[b] = -2;
        else
            info->map[b] = -1;
    }
    info->data = nullptr;
    info->convert = convertSjis;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// The links own nothing; ExpatTree::nodes owns the nodes. Elements fill the name and attributes,
// text nodes only the text range.
struct ExpatNode {
    ExpatNode* parent = nullptr;
    ExpatNode* firstChild = nullptr;
    ExpatNode* nextSibling = nullptr;
    ExpatNode* lastChild = nullptr;
    std::string name;
    std::vector<std::string> attributes;
    // A byte offset into ExpatTree::text rather than a pointer, since that string may move as it
    // grows.
    std::size_t textStart = 0;
    std::size_t textLength = 0;
};

struct ExpatTree {
    std::vector<std::unique_ptr<ExpatNode>> nodes;
    // The innermost open element, null before the root starts and after it ends. Text nodes never
    // become current.
    ExpatNode* current = nullptr;
    std::string text; // UTF-8 as expat gives it
    // UTF-8 bytes of the windows already dropped; expatParse adds what is left in the buffer.
    long units = 0;
    bool buildTree = false;
    long events = 0;

    ExpatNode* add()
    {
        nodes.push_back(std::make_unique<ExpatNode>());
        ExpatNode* node = nodes.back().get();
        if (current) {
            node->parent = current;
            (current->lastChild ? current->lastChild->nextSibling : current->firstChild) = node;
            // This must follow the line above, which needs the old last child to hang the new node
            // behind it.
            current->lastChild = node;
        }
        return node;
    }
    // A window as large as ours: the tree is dropped and the text buffer emptied.
    void endWindowIfFull()
    {
        // Three bytes per unit, because a Japanese character usually takes three bytes in UTF-8
        // and one 16-bit unit in our tree.
        if (text.size() < kDocWindowUnits * 3)
            return;
        units += static_cast<long>(text.size());
        text.clear();
        // The open elements must outlive the window: expat has yet to end them, and expatEnd
        // climbs through their parent links.
        std::vector<ExpatNode*> path;
        for (ExpatNode* n = current; n; n = n->parent)
            path.push_back(n);
        std::vector<std::unique_ptr<ExpatNode>> kept;
        for (auto& node : nodes) {
            for (ExpatNode* open : path) {
                if (node.get() == open) {
                    // The children may be about to be freed, and add() would write through a stale
                    // lastChild. Kept elements are then linked only upwards, by parent.
                    open->firstChild = open->lastChild = nullptr;
                    kept.push_back(std::move(node));
                    break;
                }
            }
        }
        // Nodes that were not moved out are freed here. The kept ones stay at their addresses, so
        // current remains valid.
        nodes = std::move(kept);
    }
};

void XMLCALL expatStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& tree = *static_cast<ExpatTree*>(data);
    ++tree.events;
    if (!tree.buildTree)
        return;
    ExpatNode* node = tree.add();
    node->name = name;
    // Expat passes names and values alternately, ended by a null pointer.
    for (const XML_Char** a = attributes; *a; ++a)
        node->attributes.emplace_back(*a);
    // Set only after add(), which would otherwise link the node to itself as its parent.
    tree.current = node;
}

void XMLCALL expatEnd(void* data, const XML_Char*)
{
    auto& tree = *static_cast<ExpatTree*>(data);
    ++tree.events;
    if (tree.buildTree && tree.current)
        tree.current = tree.current->parent;
}

void XMLCALL expatCharacters(void* data, const XML_Char* text, int length)
{
    auto& tree = *static_cast<ExpatTree*>(data);
    tree.events += length;
    if (!tree.buildTree)
        return;
    ExpatNode* node = tree.add();
    node->textStart = tree.text.size();
    node->textLength = static_cast<std::size_t>(length);
    tree.text.append(text, static_cast<std::size_t>(length));
    // This comes last because a full window frees the text node just added.
    tree.endWindowIfFull();
}

long expatParse(const std::string& bytes, bool buildTree)
{
    ExpatTree tree;
    tree.buildTree = buildTree;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUnknownEncodingHandler(parser, shiftJisEncoding, nullptr);
    XML_SetUserData(parser, &tree);
    XML_SetElementHandler(parser, expatStart, expatEnd);
    XML_SetCharacterDataHandler(parser, expatCharacters);
    // The whole text goes in as one final piece, so its size must fit an int. A parse error is
    // only printed, and the count reached so far is still returned.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) != XML_STATUS_OK)
        std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
    XML_ParserFree(parser);
    return buildTree ? tree.units + static_cast<long>(tree.text.size()) : tree.events;
}

// ---- The comparison -----------------------------------------------------------------------------

void compare(benchmark::State& state, bool sjis, bool tree)
{
    const std::string& bytes = bookText(sjis);
    InMemoryBook book;
    book.setEntry("text", bytes);
    auto readerState = std::make_unique<XmlReaderState>();
    double ours = 0;
    double expat = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tree ? ourTree(book, *readerState) : ourTokenizer(book, *readerState));
        ours += secondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(expatParse(bytes, tree));
        expat += secondsSince(start);
    }
    // The last window's tree is still standing after the loop. The engine's pointer is cleared as
    // well, because readerState is destroyed on return.
    freeDocumentTree();
    engine().xmlReaderState = nullptr;
    const double n = static_cast<double>(state.iterations());
    const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    // Both times are sums over all iterations: 2 MB parsed three times in 0.06 s gives 100 MB/s.
    // The ratio needs no such scaling.
    state.counters["ours_MB/s"] = mb * n / ours;
    state.counters["expat_MB/s"] = mb * n / expat;
    state.counters["ratio"] = ours / expat;
    std::printf("%s %s over %.2f MB: ours %.1f ms, expat %.1f ms, ratio %.2f\n", tree ? "tree" : "tokenizer",
        sjis ? "Shift_JIS" : "UTF-8", mb, ours / n * 1e3, expat / n * 1e3, ours / expat);
}

void BM_TokenizerUtf8VsExpat(benchmark::State& state)
{
    compare(state, false, false);
}
void BM_TokenizerShiftJisVsExpat(benchmark::State& state)
{
    compare(state, true, false);
}
void BM_TreeUtf8VsExpat(benchmark::State& state)
{
    compare(state, false, true);
}
void BM_TreeShiftJisVsExpat(benchmark::State& state)
{
    compare(state, true, true);
}
// The time the library reports for an iteration covers both parsers together; only the counters
// and the printed line tell them apart.
BENCHMARK(BM_TokenizerUtf8VsExpat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TokenizerShiftJisVsExpat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeUtf8VsExpat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeShiftJisVsExpat)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
