// Golden dumps of laid-out plain-text pages: each case file under golden/layout holds its page
// options, its text and, after a "---" line, the dump of the first page as the layout leaves it
// (cells where they stand, ruby and emphasis records with the places of their characters), drawn
// with the pinned 16 and 24 pixel TEC fonts. A new case is a new file. LUMEN_UPDATE_GOLDENS=1
// rewrites every dump; review the diff.
#include "LayoutFixture.h"

#include "reader/engine/layout/PageLayoutDump.h"

#include "tests/support/golden/GoldenTextCases.h"

namespace layout_test {
namespace {

std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            out += text[++i] == 'r' ? '\r' : '\n';
            continue;
        }
        out += text[i];
    }
    return out;
}

// The page of the options: "mode", "size", "width", "height", "ruby" (ruby mode) and "linefeed"
// (line-break adjust), each followed by its number.
bool pageSetupOf(const std::string& options, PageSetup* setup)
{
    const bool read = goldentext::readOptions(options,
        { { "mode", &setup->layoutMode }, { "size", &setup->fontSize }, { "width", &setup->width },
            { "height", &setup->height }, { "ruby", &setup->rubyMode },
            { "linefeed", &setup->lineFeedMode } });
    setup->lineSpacing = setup->fontSize == 16 ? 3 : 2;
    return read;
}

TEST_F(LayoutTest, PageLayoutDumps)
{
    ASSERT_TRUE(useRegisteredFont());
    goldentext::checkFolder(
        "tests/reader/engine/golden/layout", [this](const goldentext::Case& c, std::string* actual) {
            PageSetup setup;
            ASSERT_TRUE(pageSetupOf(c.options, &setup)) << c.options;
            configure(setup);
            ASSERT_GT(currentDrawContext()->fontIndex(), 0) << "the registered font draws";
            const SjisBlock block(unescape(c.text));
            setPlainTextBlock(block.data());
            drawPage(block.data(), 1);
            *actual = dumpPageLayout(shownPageLayout());
        });
}

} // namespace
} // namespace layout_test
