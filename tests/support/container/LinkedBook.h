// A structured book made by rule whose pages carry active places: every entry but the last has a
// char_id span "NEXT01" linking to the next entry; the first entry also has a web link, two
// masks over one span, a span hidden by a mask no tap lifts, a picture split into two polygons that link to
// different entries, an event object, and telops short and long; entry kTelopEntry has kLongTelops long
// telops. The same on every run.
#pragma once

#include "writers/container/MainDocumentWriter.h"

namespace linked_book {

inline constexpr int kEntries = 11;
inline constexpr char kNext[] = "NEXT01";
inline constexpr char kWeb[] = "WEB001";
inline constexpr char kMask[] = "MASK01";
inline constexpr char kPicture[] = "PIC001";
inline constexpr char kEvent[] = "EVT001";
inline constexpr char kHidden[] = "HIDE01";
inline constexpr char kWebAddress[] = "http://example.org/guide";
// The picture's two halves: x below 50 jumps to kLeftEntry, 50 and over to kRightEntry.
inline constexpr int kLeftEntry = 2;
inline constexpr int kRightEntry = 3;
inline constexpr int kTelopEntry = 1;
inline constexpr int kLongTelops = 9;

QByteArray entryId(int n);
MainDocumentPlan linkedDocument();

} // namespace linked_book
