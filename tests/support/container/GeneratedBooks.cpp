// Structured books made by rule: a long multi-segment entry, and a book of many entries.
#include "tests/support/container/GeneratedBooks.h"

#include "writers/container/EntrySegmenter.h"

namespace {

const char* const kSentences[] = {
    "港の朝は早い。",
    "<ruby><rbase>灯台</rbase><rtop>とうだい</rtop></ruby>の光が、まだ暗い海に長い帯を引いている。",
    "市場では氷を砕く音が響き、「今日は風がないね」と誰かが言った。",
    "岸壁に並んだ木箱には、銀色の<ruby><rbase>小魚</rbase><rtop>こざかな</rtop></ruby>が跳ねていた。",
    "船乗りたちは harbour の古い言葉で天気を占い、笑いながら網を干した。",
    "坂の上の家々から、朝食の匂いが流れてくる。",
    "千草は<ruby><rbase>祖母</rbase><rtop>そぼ</rtop></ruby>の声を思い出し、もう一度空を見上げた。",
    "遠くで汽笛が鳴り、鴎が一斉に飛び立った……。",
};
constexpr int kSentenceCount = static_cast<int>(sizeof(kSentences) / sizeof(kSentences[0]));

// Takes four sentences in a row from the table, wrapping at its end: paragraph 1 starts at index
// 3, paragraph 100 at 300 % 8 = 4. `number` must not be negative, or the index would fall before
// the table.
QByteArray paragraph(int number)
{
    QByteArray text = "<p top_line_indent=\"1\">第" + QByteArray::number(number) + "節。";
    for (int i = 0; i < 4; ++i)
        text += kSentences[(number * 3 + i) % kSentenceCount];
    return text + "</p>\n";
}

QByteArray entryText(const QByteArray& title, int firstParagraph, int minimumBytes, int minimumParagraphs)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<text_data>\n"
                      "<text_default_attribute baseline=\"center\"/>\n<text_body>\n"
                      "<p align=\"center\"><font size=\"150\" bold=\"yes\">"
        + title + "</font></p>\n";
    int number = firstParagraph;
    int paragraphs = 0;
    // Goes on until both minimums are met. The size is in UTF-8 bytes and counts the heading but
    // not the closing tags, so the finished text is always longer than `minimumBytes`.
    while (text.size() < minimumBytes || paragraphs < minimumParagraphs) {
        text += paragraph(number++);
        ++paragraphs;
    }
    return text + "</text_body>\n</text_data>\n";
}

// Padding never cuts digits off: 12 gives E00012, and 99999 is the last number that keeps the
// five-digit width.
QByteArray entryId(int n)
{
    return "E" + QByteArray::number(n).rightJustified(5, '0');
}

DocEntryPlan entryPlan(int n, const QByteArray& text)
{
    DocEntryPlan entry;
    entry.id = entryId(n);
    entry.textEntry = "page" + QByteArray::number(n).rightJustified(5, '0') + ".xml";
    entry.text = text;
    entry.type = 1;
    // The segments are worked out from this very text, so a later change to the text needs them
    // computed again.
    entry.segments = automaticSegments(text, entry.form);
    return entry;
}

} // namespace

MainDocumentPlan longEntryDocument(std::uint32_t entryBytes)
{
    MainDocumentPlan plan;
    plan.entries.push_back(entryPlan(0, entryText("序", 1, 0, 3)));
    plan.entries.push_back(entryPlan(1, entryText("長い章", 100, static_cast<int>(entryBytes), 1)));
    plan.entries.push_back(entryPlan(2, entryText("結び", 900, 0, 3)));
    // The contents list names entries through the same `entryId` numbers used above; keep the two
    // in step.
    plan.toc = { DocTocPlan { "序", entryId(0), std::nullopt },
        DocTocPlan { "長い章", entryId(1), std::nullopt }, DocTocPlan { "結び", entryId(2), std::nullopt } };
    return plan;
}

MainDocumentPlan manyEntriesDocument(int count)
{
    MainDocumentPlan plan;
    for (int n = 0; n < count; ++n) {
        // Each entry gets exactly three paragraphs and starts at `n * 3`, so numbering runs on
        // through the book: entry 0 has 0 to 2, entry 1 has 3 to 5.
        plan.entries.push_back(entryPlan(n, entryText("第" + QByteArray::number(n + 1) + "話", n * 3, 0, 3)));
        if (n % 10 == 0)
            plan.toc.push_back(
                DocTocPlan { "第" + QByteArray::number(n + 1) + "話", entryId(n), std::nullopt });
    }
    return plan;
}
