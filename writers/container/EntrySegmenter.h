// Cuts the XML text of a large entry into segments, as a book's compiler would: the reader parses
// an entry of more than kWholeParseBytes bytes as a window that starts at a segment, so each
// segment carries the start tags that reopen the elements open where it begins (its prefix) and
// the end tags that close the elements still open where it ends (its suffix). Cuts fall only
// before a start tag, never inside a tag, a comment or a run of text, so a window parsed from a
// segment start meets the same text nodes at the same offsets as a parse of the whole text.
#pragma once

#include "writers/container/MainDocumentWriter.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kWholeParseBytes = 8192;
inline constexpr std::uint32_t kDefaultSegmentBytes = 4096;

// The segments of `text` in the entry's form, each at most `segmentBytes` long where the markup
// allows (a single element longer than that makes a longer segment). In place they cover the
// whole text and the prefix and suffix name every open element; by reference they cover the
// inside of `text_body`, which the reader reopens itself, so the prefix and suffix leave out
// `text_data` and `text_body`. Empty when the text is not well nested.
std::vector<DocSegmentPlan> automaticSegments(const QByteArray& text, DocEntryPlan::SegmentForm form,
    std::uint32_t segmentBytes = kDefaultSegmentBytes);
