// Kinsoku at every window size: a dense book of our own, full of runs of closing marks (up to
// fifteen in a row), runs of opening brackets and long-vowel marks, is paged to its end and back
// at window sizes from 240x320 to 3840x2160 in the four layout modes, with the reader's default
// settings and a larger font. No line of any page begins with a character that must not begin a
// line, none ends with one that must not end a line (a paragraph's own start and end aside), and
// paging back finds the page starts paging forward found.
#include "NavigationFixture.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace navigation_test {
namespace {

// Checked against the displayed text, independently of the layout's own tables.
const QString kNoLineStart = QStringLiteral("。、，．」』）｝］〕〉》】’”ー？！＞");
const QString kNoLineEnd = QStringLiteral("「『（｛［〔〈《【＜‘“");

// Dense paragraphs: phrases (some with long-vowel marks inside words) between runs of opening and
// closing marks, the longest runs longer than a narrow window's line. Deterministic.
std::vector<std::uint8_t> closingMarksBook(std::size_t targetBytes)
{
    const char* const phrases[] = {
        "窓の外では小さな雨が朝から降り続けていた",
        "彼女は古い地図を机に広げて帰り道を探した",
        "駅までの坂道はいつもより長く感じられたのでならない",
        "その話を聞いたのは夏の終わりの夕方のことだった",
        "コーヒーカップとボールペンとノートを鞄に入れた",
        "遠くでサイレンが鳴りスーパーの前に人が集まった",
        "僕らは黙って歩き続け川沿いの道で立ち止まった",
    };
    const char* const closers[] = {
        "。",
        "、",
        "」",
        "。」",
        "」』）",
        "。」』）〕】》",
        "。」』）〕】》…‥。、」",
        "！？」",
        "ー」",
        "）〕】》〉｝］",
        "’”」』",
        "。、，．」』）｝］〕〉》】",
        "。」』）〕】》〉｝］’”」』）〕",
    };
    const char* const openers[] = { "", "", "", "「", "『", "（「", "【〔《〈", "「『（｛［〔〈《【＜‘“" };
    std::uint32_t state = 20261213;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    std::string text;
    while (text.size() < targetBytes * 2) {
        std::string paragraph = "　";
        const std::uint32_t segments = 4 + next(12);
        for (std::uint32_t i = 0; i < segments; ++i) {
            paragraph += openers[next(std::size(openers))];
            const QString phrase = QString::fromUtf8(phrases[next(std::size(phrases))]);
            const int from = static_cast<int>(next(static_cast<std::uint32_t>(phrase.size() / 2)));
            paragraph += phrase.mid(from).toStdString();
            paragraph += closers[next(std::size(closers))];
        }
        text += paragraph + "\r\n";
    }
    std::vector<std::uint8_t> bytes = sjis(text);
    return bytes;
}

struct SweepFigures {
    int pages = 0;
    int lines = 0;
};

class KinsokuSweep : public NavigationTest {
protected:
    // The reader's defaults (spacing, margin, bold), at the size, mode and font size given.
    void configureDefaults(int width, int height, int mode, int fontSize)
    {
        PageSetup setup;
        setup.width = width;
        setup.height = height;
        setup.layoutMode = mode;
        setup.fontSize = fontSize;
        setup.lineSpacing = 2;
        setup.rubyMode = 0;
        configure(setup);
        engine().theSettings->charSpacing = 2;
        engine().theSettings->margin = 1;
        engine().theSettings->bold = 1;
        recomputeLayoutMetrics();
    }

    // The character of the book at `offset` (two bytes), as text.
    QString charAt(std::int64_t offset) const
    {
        if (offset < 0 || offset + 1 >= static_cast<std::int64_t>(book.size()))
            return {};
        return sjisToStringN(reinterpret_cast<const char*>(book.data() + offset), 2);
    }

    bool afterLineEnd(std::int64_t offset) const
    {
        return offset == 0 || book[static_cast<std::size_t>(offset - 1)] == '\r'
            || book[static_cast<std::size_t>(offset - 1)] == '\n';
    }

    // Checks the lines of the page shown; a message per broken rule.
    void checkPageLines(const std::string& where, SweepFigures& figures)
    {
        const int count = lineTableCount();
        for (int i = 0; i < count; ++i) {
            const std::int64_t start = blockOffsetOf(engine().lineTableArea[i]);
            ++figures.lines;
            if (afterLineEnd(start))
                continue;
            const QString first = charAt(start);
            const QString last = charAt(start - 2);
            EXPECT_FALSE(kNoLineStart.contains(first))
                << where << ": a line begins with " << first.toStdString() << " at " << start << ": "
                << sjisToStringN(reinterpret_cast<const char*>(book.data() + start), 24).toStdString();
            EXPECT_FALSE(kNoLineEnd.contains(last))
                << where << ": a line ends with " << last.toStdString() << " before " << start;
        }
    }

    // Pages the open book to its end, checking every page, and back; the starts both ways.
    void pageThroughAndBack(const std::string& where, SweepFigures& figures)
    {
        const int lines = engine().pageMetrics.linesPerPage;
        std::vector<std::int64_t> forward { pageOffset() };
        checkPageLines(where, figures);
        while (pageForward(lines) == 1) {
            ASSERT_LT(forward.size(), 5000u) << where;
            forward.push_back(pageOffset());
            checkPageLines(where, figures);
        }
        EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), static_cast<std::int64_t>(book.size())) << where;
        std::vector<std::int64_t> backward { pageOffset() };
        while (pageBack(lines) == 1) {
            ASSERT_LT(backward.size(), 5000u) << where;
            backward.push_back(pageOffset());
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward) << where;
        figures.pages += static_cast<int>(forward.size());
    }

    std::vector<std::uint8_t> book;
};

TEST_F(KinsokuSweep, NoLineBeginsOrEndsWithAForbiddenMarkAtAnySize)
{
    book = closingMarksBook(12 * 1024);
    const std::string path = writeBook("MARKS.TXT", book);
    // Sizes along the diagonal from 240x320 to 3840x2160, every line length a few characters
    // apart, and the sizes that once broke the rule.
    std::vector<std::pair<int, int>> sizes
        = { { 1280, 960 }, { 1024, 768 }, { 1280, 966 }, { 1280, 970 }, { 1280, 1024 }, { 1920, 1029 } };
    constexpr int kSteps = 90;
    for (int i = 0; i <= kSteps; ++i)
        sizes.emplace_back(240 + i * (3840 - 240) / kSteps, 320 + i * (2160 - 320) / kSteps);
    SweepFigures figures;
    for (int fontSize : { 16, 24 }) {
        for (const auto& [width, height] : sizes) {
            for (int mode = 0; mode < 4; ++mode) {
                const std::string where = std::to_string(width) + "x" + std::to_string(height) + " mode "
                    + std::to_string(mode) + " font " + std::to_string(fontSize);
                configureDefaults(width, height, mode, fontSize);
                ASSERT_TRUE(engineOpenBook(path.c_str())) << where;
                redrawPage(0);
                pageThroughAndBack(where, figures);
                closeBook();
                if (HasFailure())
                    return;
            }
        }
    }
    std::printf("%zu sizes, 4 modes, 2 font sizes: %d pages, %d lines checked\n", sizes.size(), figures.pages,
        figures.lines);
}

} // namespace
} // namespace navigation_test
