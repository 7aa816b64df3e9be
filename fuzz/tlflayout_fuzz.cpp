// Structured page layout over generated entries. The input bytes drive a generator of entry XML
// from the book vocabulary (paragraphs, fonts, ruby, yoko, rules, line breaks with their `clear`, page
// breaks, objects, pictures of the book in every alignment, external characters, kinsoku sets) with
// well-formed and odd attribute values; the tree builder reads it from an in-memory container entry, and the
// body is flattened and paged. An entry may be grown past the size that is parsed whole and cut into
// segments, as a book's compiler cuts it: it is then parsed window by window, and its flow must equal the
// flow of one parse of the whole text. Every forward page makes progress; every backward step lands earlier,
// on a page that reaches the old start; the drawing of every page stays on the page in each of the four
// layout modes.
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/layout/EntryFlow.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/PageFlow.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/image/PageImageCache.h"

#include "support/FuzzCheck.h"
#include "tools/support/xml/InMemoryBook.h"
#include "writers/container/EntrySegmenter.h"
#include "writers/pictures/BookPictures.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }
    bool empty() const { return pos_ >= size_; }
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <std::size_t N> const char* pick(const char* const (&table)[N]) { return table[next() % N]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

const char* const kTexts[] = { "本文の文章です。", "「括弧」、", "。。、、", "ａｂｃ", "Latin words here ",
    "supercalifragilisticexpialidocious", "ｱｲｳｴｵｶｷｸ", "（開き", "閉じ）", "ー々ゝ", "12345", " ", "&amp;" };
const char* const kSizes[] = { "200", "50", "0", "100%", "99999999999999999999", "abc", "", "400%" };
const char* const kColours[] = { "#00ff00", "#ff0000", "#0f0", "zzzzzz", "#123456789", "" };
const char* const kAligns[] = { "c", "center", "r", "right", "l", "x" };
const char* const kIndents[] = { "1", "3", "0%", "50%", "9999", "x", "" };
const char* const kControls[] = { "on", "off", "forward", "back", "n", "w", "x" };
// Pictures of the book (small, wide, tall and one that is not a picture) and how they align.
const char* const kPictures[] = { "pic/small.png", "pic/wide.png", "pic/tall.jpg", "text", "none" };
const char* const kPictureTypes[] = { "image/png", "image/jpeg", "image/x-ccf", "image/gif" };
const char* const kPictureAligns[] = { "top", "middle", "bottom", "left", "right", "t", "", "large" };
// External characters: font codes in both notations and odd ones, and the fonts they name.
const char* const kAltCodes[] = { "0x2421", "9249", "0x", "0x10000", "99999999999999999999", "-1", "" };
const char* const kAltSets[] = { "外字", "", "x" };
const char* const kAltTexts[] = { "※", "abcd", "", "〓〓〓〓〓〓〓〓" };
const char* const kBases[] = { "last", "l", "page", "" };
const char* const kBaselines[] = { "d", "downs", "w", "r", "rights", "t", "x" };
// A line break's `clear` (none, each side long and short, another value).
const char* const kClears[] = { nullptr, "left", "l", "right", "r", "all", "a", "x" };

void content(Bytes& in, std::string& out, int depth)
{
    for (int count = 0; !in.empty() && count < 24; ++count) {
        const int kind = in.next() % 16;
        if (depth > 5 && kind >= 4 && kind <= 5)
            continue;
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            out += in.pick(kTexts);
            break;
        case 4:
            out += std::string("<p align=\"") + in.pick(kAligns) + "\" top=\"" + in.pick(kIndents)
                + "\" bottom=\"" + in.pick(kIndents) + "\" top_line_indent=\"" + in.pick(kIndents) + "\">";
            content(in, out, depth + 1);
            out += "</p>";
            break;
        case 5:
            out += std::string("<font size=\"") + in.pick(kSizes) + "\" color=\"" + in.pick(kColours)
                + "\" base=\"" + in.pick(kBases) + "\" bold=\"" + (in.next() & 1 ? "yes" : "no")
                + "\" underline=\"" + (in.next() & 1 ? "y" : "no") + "\">";
            content(in, out, depth + 1);
            out += "</font>";
            break;
        case 6: {
            const char* clear = in.pick(kClears);
            out += clear ? std::string("<br clear=\"") + clear + "\"/>" : std::string("<br/>");
            break;
        }
        case 7:
            out += "<hr/>";
            break;
        case 8:
            out += std::string("<ruby><rbase>") + in.pick(kTexts) + "</rbase><rtop>" + in.pick(kTexts)
                + "</rtop></ruby>";
            break;
        case 9:
            out += "<yoko>12</yoko>";
            break;
        case 10:
            out += std::string("<page_break turnning_page_control=\"") + in.pick(kControls) + "\"/>";
            break;
        case 11:
            if (in.next() & 1)
                out += "<object src=\"a\"/>";
            else
                out += std::string("<object type=\"") + in.pick(kPictureTypes) + "\" src=\""
                    + in.pick(kPictures) + "\" align=\"" + in.pick(kPictureAligns) + "\"/>";
            break;
        case 12:
            out += "<ruby><rbase>字</rbase></ruby>";
            break;
        case 13:
        case 14: {
            const std::string external = std::string("<external_char alt_img=\"") + in.pick(kPictures)
                + "\" alt_vimg=\"" + in.pick(kPictures) + "\" img_type=\"" + in.pick(kPictureTypes)
                + "\" alt_set=\"" + in.pick(kAltSets) + "\" alt_code=\"" + in.pick(kAltCodes) + "\" alt=\""
                + in.pick(kAltTexts) + "\"/>";
            out += kind == 13 ? external : "<ruby><rbase>字" + external + "</rbase><rtop>じ</rtop></ruby>";
            break;
        }
        default:
            out += "\r";
            break;
        }
    }
}

std::string entryXml(Bytes& in, bool grow)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data>";
    if (in.next() & 1) {
        xml += std::string("<text_default_attribute baseline=\"") + in.pick(kBaselines) + "\" valign=\""
            + (in.next() & 1 ? "middle" : "top") + "\"><kinsoku method=\"normal\" hanging_punctuation=\""
            + (in.next() & 1 ? "yes" : "no")
            + "\"><top_prohibit_char>。、」</top_prohibit_char><end_prohibit_char>「（</end_prohibit_char>"
              "<hanging_char>。、</hanging_char></kinsoku></text_default_attribute>";
    }
    xml += "<text_body>";
    std::string body;
    content(in, body, 0);
    // A long entry: the body again and again, and a paragraph between the copies so that a cut
    // may fall there too.
    for (std::size_t copies = 0;
         grow && !body.empty() && xml.size() <= kWholeParseBytes + 512 && copies < 4096; ++copies)
        xml += body + "<p>継</p>";
    xml += body;
    return xml + "</text_body></text_data>";
}

class CheckingCanvas : public PageCanvas {
public:
    int width = 0;
    int height = 0;
    void clear(int w, int h) override
    {
        width = w;
        height = h;
    }
    void glyph(int x, int y, int size, std::uint16_t, std::uint32_t, bool) override
    {
        CHECK(size > 0);
        // A line holds at least one unit, however narrow the page: a long ruby base or an indent
        // wider than the line may pass the page's end, but positions stay near the page.
        const int slack = 64 * size + width + height;
        CHECK(x >= -slack && y >= -slack && x <= width + slack && y <= height + slack);
    }
    void box(int, int, int w, int h, std::uint32_t) override { CHECK(w > 0 && h > 0); }
    void picture(int, int, int w, int h, const QImage& image) override
    {
        CHECK(w > 0 && h > 0);
        CHECK(!image.isNull());
    }
};

// Enough pages to cross several windows of a long entry; more only repeats the same work.
constexpr std::size_t kMostPages = 24;

// The book's pictures, made once.
void addPictures(InMemoryBook& book)
{
    const struct {
        const char* name;
        PicturePlan plan;
    } pictures[] = {
        { "pic/small.png", { "png", 12, 9, 1 } },
        { "pic/wide.png", { "png1", 600, 30, 2 } },
        { "pic/tall.jpg", { "jpeg", 40, 300, 3 } },
    };
    for (const auto& p : pictures) {
        const QByteArray bytes = makePicture(p.plan, nullptr);
        book.setEntry(p.name, bytes.toStdString());
    }
}

// Sets the geometry of one layout mode; the writing direction decides the layout (pictures stand
// across the line), the holding only the drawing.
void setMode(PagingState& state, int mode)
{
    const int lineLength = state.geometry.rules.lineLength;
    const int across = state.geometry.frame.across;
    state.geometry.layoutMode = mode;
    state.geometry.landscape = mode == 1 || mode == 2;
    // The upright page: lines stack across its width in vertical writing, down it otherwise.
    const bool vertical = mode == 0 || mode == 2;
    state.geometry.viewWidth = (vertical ? across : lineLength) + 40;
    state.geometry.viewHeight = (vertical ? lineLength : across) + 40;
    state.geometry.frame.vertical = vertical;
    state.geometry.rules.vertical = vertical;
    state.geometry.rules.pageAcross = across;
    state.geometry.rules.linePitch = state.geometry.frame.linePitch;
}

// Draws the page in the two modes of the current writing direction: portrait and landscape.
void drawInBothHoldings(PagingState& state, CheckingCanvas& canvas)
{
    const bool vertical = state.geometry.frame.vertical;
    for (int mode : { vertical ? 0 : 3, vertical ? 2 : 1 }) {
        setMode(state, mode);
        drawPageOn(state, canvas);
    }
}

// Pages forward from a line start chosen by the input, drawing every page, then back by the same
// number of pages.
void pageThrough(PagingState& state, std::uint8_t startChoice)
{
    const EntryFlow& flow = state.flow;
    const std::size_t count = flow.items.size();
    const LineRules& rules = state.geometry.rules;
    const PageFrame& frame = state.geometry.frame;
    std::size_t at = count * startChoice / 256;
    while (at > 0 && !isHardLineStart(flow, at))
        --at;
    std::size_t pages = 0;
    CheckingCanvas canvas;
    while (at < count && pages < kMostPages) {
        state.pageStart = at;
        state.page = layoutPage(flow, at, rules, frame);
        CHECK(state.page.next > at && state.page.next <= count);
        CHECK(!state.page.lines.empty());
        drawInBothHoldings(state, canvas);
        at = state.page.next;
        ++pages;
    }
    for (std::size_t steps = 0; at > 0 && steps < pages; ++steps) {
        const std::size_t before = previousPageStart(flow, at, rules, frame);
        CHECK(before < at);
        // The page found reaches the old start (or stops at a page break just before it).
        const PageLayout page = layoutPage(flow, before, rules, frame);
        CHECK(page.next >= at || flow.items[at - 1].kind == FlowKind::PageBreak || page.endsAtPageBreak);
        at = before;
    }
}

bool sameFlow(const EntryFlow& a, const EntryFlow& b)
{
    if (a.items.size() != b.items.size() || a.rubyTexts != b.rubyTexts)
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const FlowItem& x = a.items[i];
        const FlowItem& y = b.items[i];
        if (x.kind != y.kind || x.unit != y.unit || x.offset != y.offset
            || x.paragraphStart != y.paragraphStart || x.rubyGroup != y.rubyGroup
            || x.yokoGroup != y.yokoGroup || x.pageControl != y.pageControl
            || x.style.charSize != y.style.charSize || (x.node == nullptr) != (y.node == nullptr)
            || (x.node && x.node->sourceOffset != y.node->sourceOffset))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InMemoryBook book;
    static std::unique_ptr<XmlReaderState> reader(new XmlReaderState());
    static const bool pictures = (addPictures(book), true);
    (void)pictures;
    if (size < 6)
        return 0;
    // The first six bytes choose the geometry, the page to start from and the cutting; the rest
    // generate the entry.
    const int charSize = 8 + data[0] % 41;
    const int lineLength = 1 + data[1] * 3;
    const int across = 1 + data[2] * 4;
    const int gap = data[3] % 9;
    const std::uint8_t startChoice = data[4];
    const bool grow = (data[5] & 1) != 0;
    const std::uint32_t segmentBytes = 256u + (data[5] >> 1) * 32u;
    Bytes in(data + 6, size - 6);
    const std::string xml = entryXml(in, grow);
    book.setEntry("text", xml);
    book.currentEntry = "text";
    FlowSettings settings;
    settings.charSize = charSize;
    settings.entryType = data[3] % 4;
    PagingState state;
    xmlSetCallbacks(reader.get(), onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
    if (!beginTreeParseFull(0, static_cast<std::uint32_t>(xml.size()), nullptr))
        return 0;
    xmlParse("text");
    const DocNode* body = textBodyNode();
    if (body)
        state.flow = buildEntryFlow(body, documentTreeText(), settings);
    state.middle = isMiddleAligned(documentTreeRoot(), body, documentTreeText());
    if (grow) {
        // The same text cut into segments and parsed window by window; the whole parse's tree
        // is kept aside for its flow's nodes.
        const WindowTree wholeTree(detachDocumentTree());
        const QByteArray text = QByteArray::fromStdString(xml);
        const std::vector<DocSegmentPlan> plans
            = automaticSegments(text, DocEntryPlan::SegmentForm::InPlace, segmentBytes);
        if (plans.size() > 1) {
            std::vector<std::string> prefixes;
            prefixes.reserve(plans.size());
            std::vector<EntryWindow> windows;
            for (const DocSegmentPlan& plan : plans) {
                prefixes.push_back(plan.prefix.toStdString());
                windows.push_back(EntryWindow { plan.start, plan.last + 1 - plan.start,
                    prefixes.back().empty() ? nullptr : prefixes.back().c_str() });
            }
            const EntryFlow whole = state.flow;
            PagingState windowed;
            const bool built = buildWindowedEntryFlow(windowed, reader.get(), windows, settings);
            CHECK(built == (body != nullptr));
            if (built) {
                CHECK(sameFlow(windowed.flow, whole));
                state.flow = std::move(windowed.flow);
                state.windows = std::move(windowed.windows);
            }
        }
    }
    state.geometry.charSize = charSize;
    state.geometry.rules.lineLength = lineLength;
    state.geometry.rules.charGap = gap;
    state.geometry.rules.sets = defaultKinsokuSets();
    state.geometry.frame.linePitch = charSize + gap;
    state.geometry.frame.lineGap = gap;
    state.geometry.frame.across = across;
    for (int mode : { 0, 3 }) {
        setMode(state, mode);
        pageThrough(state, startChoice);
    }
    resetDocumentTree();
    // Every input starts from an empty picture cache: what it loads is not kept for the next.
    pageImageCache().release();
    return 0;
}
