// The display-font families a structured book asks for: its font attribute is a Shift_JIS list of
// family names separated by ",", tried in order. The list comes from the book, so any bytes may
// arrive here. GUI thread only (text codecs).
#pragma once

#include <QStringList>

// The non-empty family names of the list, blanks around each name removed, in order; empty for a
// null or empty list.
QStringList fontFamilyCandidates(const char* sjisNames);
