// Golden dumps of placed structured pages over hand-made flows: each case file under
// golden/placed holds its page options, its text and, after a "---" line, the dump of the page
// (its lines, then every mark at its place in drawing order, then the spans and object rectangles
// a tap is tested against). In the text, [base|reading] is a ruby base with its reading, {...} a
// horizontal run, _ turns underlining on and off, \n is a line break, <...> a char_id span (L1,
// L2, ... in order; a link, or a mask hiding its text when it follows "M") and # an object that
// shows no picture. A new case is a new file. LUMEN_UPDATE_GOLDENS=1 rewrites every dump; review the
// diff.
#include "reader/engine/xml/DocNode.h"
#include "reader/structured/layout/PageRegionBuilder.h"
#include "reader/structured/layout/PlacedPage.h"
#include "reader/structured/layout/PlacedPageDump.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdRoles.h"

#include "tests/support/golden/GoldenTextCases.h"

#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

struct PageOptions {
    int mode = 0;
    int length = 100; // along the line
    int across = 100; // across the lines
    int size = 20;
    int gap = 0;
    int pitch = 30;
    int lineGap = 10;
    int align = 0;
    int hanging = 1; // 0: no mark hangs
};

bool optionsOf(const std::string& text, PageOptions* options)
{
    return goldentext::readOptions(text,
        { { "mode", &options->mode }, { "length", &options->length }, { "across", &options->across },
            { "size", &options->size }, { "gap", &options->gap }, { "pitch", &options->pitch },
            { "linegap", &options->lineGap }, { "align", &options->align },
            { "hanging", &options->hanging } });
}

// The elements a case's text makes: char_id spans and the objects inside or outside them.
struct CaseNodes {
    struct Element {
        std::string value;
        const char* attributes[2] = { "c", nullptr };
        DocNode node;
    };
    std::deque<Element> elements;

    const DocNode* charId(bool mask)
    {
        Element& e = elements.emplace_back();
        e.value = (mask ? "M" : "L") + std::to_string(elements.size());
        e.attributes[1] = e.value.c_str();
        e.node.type = kDocCharId;
        e.node.attributeCount = 1;
        e.node.attributes = e.attributes;
        return &e.node;
    }
    const DocNode* object(const DocNode* parent)
    {
        Element& e = elements.emplace_back();
        e.node.type = kDocObject;
        e.node.parent = const_cast<DocNode*>(parent);
        return &e.node;
    }
};

// Every char_id span is a link; one whose value begins with M is masked in red as well.
class CaseRoles : public CharIdRoles {
public:
    CharIdRole roleOf(const DocNode* node) const override
    {
        CharIdRole role;
        const char* value = findAttribute(node, "char_id", "c");
        role.link = value != nullptr;
        role.masked = value && value[0] == 'M';
        role.maskColour = 0xFF0000;
        return role;
    }
};

// The flow of a case's text; false on a notation error.
bool flowOf(const std::string& utf8, const PageOptions& options, EntryFlow* flow, CaseNodes* nodes)
{
    const DocNode* charId = nullptr;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::uint32_t ruby = 0;
    std::uint32_t yoko = 0;
    std::uint32_t yokoRuns = 0;
    bool underline = false;
    bool reading = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (reading) {
            if (unit == u']')
                reading = false;
            else
                flow->rubyTexts.back() += unit;
            continue;
        }
        if (unit == u'[') {
            flow->rubyTexts.emplace_back();
            ruby = static_cast<std::uint32_t>(flow->rubyTexts.size());
            continue;
        }
        if (unit == u'|') {
            if (ruby == 0)
                return false;
            ruby = 0;
            reading = true;
            continue;
        }
        if (unit == u'{' || unit == u'}') {
            yoko = unit == u'{' ? ++yokoRuns : 0;
            continue;
        }
        if (unit == u'_') {
            underline = !underline;
            continue;
        }
        if (unit == u'<' || unit == u'>') {
            if ((unit == u'<') == (charId != nullptr))
                return false;
            const bool mask = unit == u'<' && i + 1 < text.size() && text[i + 1] == u'M';
            if (mask)
                ++i;
            charId = unit == u'<' ? nodes->charId(mask) : nullptr;
            continue;
        }
        FlowItem item;
        item.kind = FlowKind::Char;
        item.unit = unit;
        item.style.charId = charId;
        if (unit == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            item.kind = FlowKind::LineBreak;
            ++i;
        } else if (unit == u'#') {
            item.kind = FlowKind::Object;
            item.node = nodes->object(charId);
        }
        item.style.charSize = options.size;
        item.style.underline = underline;
        item.style.align = static_cast<std::uint8_t>(options.align);
        item.rubyGroup = ruby;
        item.yokoGroup = yoko;
        flow->items.push_back(item);
    }
    return !reading && ruby == 0 && yoko == 0 && !charId && !flow->items.empty();
}

// The first page of the case, laid out in a view with 10 pixels of margin on every side.
void layOut(const PageOptions& options, PagingState* state)
{
    PagingGeometry& g = state->geometry;
    const bool vertical = options.mode == 0 || options.mode == 2;
    g.charSize = options.size;
    g.layoutMode = options.mode;
    g.rules.lineLength = options.length;
    g.rules.charGap = options.gap;
    g.rules.sets = defaultKinsokuSets();
    if (options.hanging == 0)
        g.rules.sets.hanging.clear();
    g.rules.vertical = vertical;
    g.rules.pageAcross = options.across;
    g.rules.linePitch = options.pitch;
    g.rules.lineGap = options.lineGap;
    g.frame.across = options.across;
    g.frame.linePitch = options.pitch;
    g.frame.lineGap = options.lineGap;
    g.frame.vertical = vertical;
    g.originAlong = 10;
    g.originAcross = 10;
    g.viewWidth = (vertical ? options.across : options.length) + 20;
    g.viewHeight = (vertical ? options.length : options.across) + 20;
    state->page = layoutPage(state->flow, 0, g.rules, g.frame);
}

TEST(PlacedPageGolden, Dumps)
{
    goldentext::checkFolder(
        "tests/reader/structured/golden/placed", [](const goldentext::Case& c, std::string* actual) {
            PageOptions options;
            ASSERT_TRUE(optionsOf(c.options, &options)) << c.options;
            PagingState state;
            CaseNodes nodes;
            ASSERT_TRUE(flowOf(c.text, options, &state.flow, &nodes)) << c.text;
            layOut(options, &state);
            LinkLooks looks;
            looks.linkColour = 0x0000FF;
            *actual = dumpPlacedPage(state, placePageWithRegions(state, CaseRoles(), looks));
        });
}

} // namespace
