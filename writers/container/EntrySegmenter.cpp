// Cutting a large entry's XML text into segments with their reopening and closing tags.
#include "writers/container/EntrySegmenter.h"

#include <optional>

namespace {

struct OpenElement {
    QByteArray name;
    QByteArray startTag; // as written
};

// A place where a segment may begin: before a start tag, with the elements open there.
struct CutPoint {
    std::uint32_t offset = 0;
    std::vector<OpenElement> open;
};

qsizetype skipPast(const QByteArray& text, qsizetype from, const char* terminator)
{
    const qsizetype at = text.indexOf(terminator, from);
    return at < 0 ? -1 : at + static_cast<qsizetype>(qstrlen(terminator));
}

// The end of a tag starting at `from` ('<'), past its '>'; quoted values may hold '>'.
qsizetype tagEnd(const QByteArray& text, qsizetype from)
{
    char quote = 0;
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return -1;
}

QByteArray tagName(const QByteArray& tag, qsizetype skip)
{
    qsizetype end = skip;
    while (end < tag.size() && tag[end] != '>' && tag[end] != '/' && tag[end] != ' ' && tag[end] != '\t'
        && tag[end] != '\r' && tag[end] != '\n')
        ++end;
    return tag.mid(skip, end - skip);
}

// Every start tag's offset with the elements open before it, and the elements open at the end;
// nothing when the markup is broken or badly nested.
std::optional<std::vector<CutPoint>> scanCutPoints(const QByteArray& text)
{
    std::vector<CutPoint> points;
    std::vector<OpenElement> open;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        qsizetype next = -1;
        if (text.mid(i, 4) == "<!--")
            next = skipPast(text, i + 4, "-->");
        else if (text.mid(i, 9) == "<![CDATA[")
            next = skipPast(text, i + 9, "]]>");
        else if (text.mid(i, 2) == "<?")
            next = skipPast(text, i + 2, "?>");
        else if (text.mid(i, 2) == "<!")
            next = tagEnd(text, i);
        else {
            next = tagEnd(text, i);
            if (next < 0)
                return std::nullopt;
            const QByteArray tag = text.mid(i, next - i);
            if (tag.startsWith("</")) {
                if (open.empty() || open.back().name != tagName(tag, 2))
                    return std::nullopt;
                open.pop_back();
            } else {
                points.push_back(CutPoint { static_cast<std::uint32_t>(i), open });
                if (!tag.endsWith("/>"))
                    open.push_back(OpenElement { tagName(tag, 1), tag });
            }
        }
        if (next < 0)
            return std::nullopt;
        i = next;
    }
    if (!open.empty())
        return std::nullopt;
    return points;
}

// A window may begin inside the body, but not inside an element whose parts only mean something
// together (a ruby with its base and reading, a run set across the line, a telop).
bool insideBody(const std::vector<OpenElement>& open)
{
    bool body = false;
    for (const OpenElement& element : open) {
        if (element.name == "text_body")
            body = true;
        if (element.name == "ruby" || element.name == "rbase" || element.name == "rtop"
            || element.name == "yoko" || element.name == "telop")
            return false;
    }
    return body;
}

QByteArray reopen(const std::vector<OpenElement>& open, std::size_t depth)
{
    QByteArray out;
    for (std::size_t i = depth; i < open.size(); ++i)
        out += open[i].startTag;
    return out;
}

QByteArray closeAll(const std::vector<OpenElement>& open, std::size_t depth)
{
    QByteArray out;
    for (std::size_t i = open.size(); i > depth; --i)
        out += "</" + open[i - 1].name + ">";
    return out;
}

} // namespace

std::vector<DocSegmentPlan> automaticSegments(
    const QByteArray& text, DocEntryPlan::SegmentForm form, std::uint32_t segmentBytes)
{
    const std::optional<std::vector<CutPoint>> scanned = scanCutPoints(text);
    if (!scanned || text.isEmpty())
        return {};
    const bool byReference = form == DocEntryPlan::SegmentForm::ByReference;
    std::uint32_t first = 0;
    auto end = static_cast<std::uint32_t>(text.size());
    std::size_t depth = 0;
    if (byReference) {
        // Inside text_body: after its start tag, up to its end tag.
        const qsizetype bodyTag = text.indexOf("<text_body");
        const qsizetype bodyEnd = text.lastIndexOf("</text_body>");
        if (bodyTag < 0 || bodyEnd < 0)
            return {};
        const qsizetype bodyStart = tagEnd(text, bodyTag);
        if (bodyStart < 0 || bodyStart > bodyEnd)
            return {};
        first = static_cast<std::uint32_t>(bodyStart);
        end = static_cast<std::uint32_t>(bodyEnd);
        depth = 2;
    }
    // The cut points inside the covered range, at the depth the form writes.
    std::vector<const CutPoint*> cuts;
    for (const CutPoint& point : *scanned)
        if (point.offset > first && point.offset < end && insideBody(point.open))
            cuts.push_back(&point);

    std::vector<DocSegmentPlan> segments;
    DocSegmentPlan current;
    current.start = first;
    std::vector<OpenElement> openAtStart;
    if (byReference) {
        for (const CutPoint& point : *scanned)
            if (point.offset < first)
                openAtStart = point.open;
        // The elements open at the body's start: those before its start tag and text_body.
        openAtStart.push_back(OpenElement { "text_body", {} });
    }
    current.prefix = reopen(openAtStart, depth);
    auto cutAt = [&](const CutPoint* point) {
        current.last = point->offset - 1;
        current.suffix = closeAll(point->open, depth);
        segments.push_back(current);
        current = DocSegmentPlan {};
        current.start = point->offset;
        current.prefix = reopen(point->open, depth);
    };
    const CutPoint* lastFitting = nullptr;
    for (const CutPoint* point : cuts) {
        if (point->offset - current.start > segmentBytes && lastFitting) {
            cutAt(lastFitting);
            lastFitting = nullptr;
        }
        if (point->offset - current.start > segmentBytes)
            cutAt(point); // one element longer than a segment: it makes a longer one
        else
            lastFitting = point;
    }
    if (end - current.start > segmentBytes && lastFitting)
        cutAt(lastFitting);
    current.last = end - 1;
    segments.push_back(current);
    return segments;
}
