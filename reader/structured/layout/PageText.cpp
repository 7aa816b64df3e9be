// The text of a laid-out structured page.
#include "reader/structured/layout/PageText.h"

#include "reader/structured/layout/StructuredPaging.h"

// Walks the page's lines in order and builds one string for each from the flow items between its
// begin and end. Rule and object lines give a fixed sign without reading their items. A page-break
// line adds no entry, so indexes in the returned list can fall behind those of the page's lines.
QStringList pageLineTexts(const PagingState& state)
{
    QStringList lines;
    const EntryFlow& flow = state.flow;
    for (const LineSpan& line : state.page.lines) {
        QString text;
        if (line.mark == FlowKind::Rule) {
            lines << QStringLiteral("――");
            continue;
        }
        if (line.mark == FlowKind::Object) {
            lines << QStringLiteral("□");
            continue;
        }
        for (std::size_t i = line.begin; i < line.end && i < flow.items.size(); ++i) {
            const FlowItem& item = flow.items[i];
            if (item.kind == FlowKind::Object) {
                text += QStringLiteral("□"); // a picture among the text
                continue;
            }
            text += QChar(item.unit);
            // A reading is written once, after its group's last character on this line: for groups
            // 1, 1, 0 it follows the second item. A group split over two lines shows its full
            // reading on both.
            const bool groupEnds = i + 1 >= line.end || flow.items[i + 1].rubyGroup != item.rubyGroup;
            if (item.rubyGroup != 0 && groupEnds && item.rubyGroup <= flow.rubyTexts.size()) {
                // Group numbers start at 1, 0 meaning no ruby, so group 1 reads rubyTexts[0].
                const std::u16string& reading = flow.rubyTexts[item.rubyGroup - 1];
                text += QStringLiteral("《")
                    + QString::fromUtf16(reading.data(), static_cast<qsizetype>(reading.size()))
                    + QStringLiteral("》");
            }
        }
        if (line.hyphen)
            text += QLatin1Char('-');
        if (line.mark != FlowKind::PageBreak)
            lines << text;
    }
    return lines;
}
