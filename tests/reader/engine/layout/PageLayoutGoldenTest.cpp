// Golden dumps of laid-out plain-text pages: each case file under golden/layout holds its page
// options, its text and, after a "---" line, the dump of the first page as the layout leaves it
// (cells where they stand, ruby and emphasis records with the places of their characters), drawn
// with the pinned 16 and 24 pixel TEC fonts. A new case is a new file. LUMEN_UPDATE_GOLDENS=1
// rewrites every dump; review the diff.
#include "LayoutFixture.h"

#include "reader/engine/layout/PageLayoutDump.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <map>
#include <sstream>

namespace layout_test {
namespace {

struct LayoutCase {
    std::string options; // the first line: "key value" pairs
    std::string text; // the second line after "text ", with \r and \n escapes
    std::string expected; // after the separator
};

constexpr char kSeparator[] = "---\n";

bool readCase(const QString& path, LayoutCase* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::string content = file.readAll().toStdString();
    const std::size_t firstEnd = content.find('\n');
    const std::size_t secondEnd = firstEnd == std::string::npos ? firstEnd : content.find('\n', firstEnd + 1);
    if (secondEnd == std::string::npos || content.compare(firstEnd + 1, 5, "text ") != 0)
        return false;
    out->options = content.substr(0, firstEnd);
    out->text = content.substr(firstEnd + 6, secondEnd - firstEnd - 6);
    const std::size_t separator = content.find(kSeparator, secondEnd + 1);
    out->expected = separator == std::string::npos ? std::string() : content.substr(separator + 4);
    return true;
}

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
    std::map<std::string, int*> keys { { "mode", &setup->layoutMode }, { "size", &setup->fontSize },
        { "width", &setup->width }, { "height", &setup->height }, { "ruby", &setup->rubyMode },
        { "linefeed", &setup->lineFeedMode } };
    std::istringstream in(options);
    std::string key;
    int value = 0;
    while (in >> key >> value) {
        const auto at = keys.find(key);
        if (at == keys.end())
            return false;
        *at->second = value;
    }
    setup->lineSpacing = setup->fontSize == 16 ? 3 : 2;
    return in.eof();
}

TEST_F(LayoutTest, PageLayoutDumps)
{
    ASSERT_TRUE(useRegisteredFont());
    const QDir cases(
        QString::fromLocal8Bit(qgetenv("LUMEN_SOURCE_DIR")) + "/tests/reader/engine/golden/layout");
    const QStringList names = cases.entryList({ "*.test" }, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no case files in " << cases.path().toStdString();
    const bool update = qEnvironmentVariableIsSet("LUMEN_UPDATE_GOLDENS");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = cases.filePath(name);
        LayoutCase c;
        ASSERT_TRUE(readCase(path, &c));
        PageSetup setup;
        ASSERT_TRUE(pageSetupOf(c.options, &setup)) << c.options;
        configure(setup);
        ASSERT_GT(theDrawContext.fontIndex(), 0) << "the registered font draws";
        const SjisBlock block(unescape(c.text));
        setPlainTextBlock(block.data());
        drawPage(block.data(), 1);
        const std::string actual = dumpPageLayout(shownPageLayout());
        if (update) {
            const std::string content = c.options + "\ntext " + c.text + "\n" + kSeparator + actual;
            QSaveFile golden(path);
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            ASSERT_EQ(golden.write(content.data(), static_cast<qint64>(content.size())),
                static_cast<qint64>(content.size()));
            ASSERT_TRUE(golden.commit());
            continue;
        }
        EXPECT_EQ(actual, c.expected) << "run with LUMEN_UPDATE_GOLDENS=1 to rewrite the dump";
    }
}

} // namespace
} // namespace layout_test
