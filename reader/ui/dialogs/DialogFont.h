// The font of the viewer's dialogs: a family that has Japanese glyphs of its own, so that every
// character a dialog shows is drawn by one family at one width.
#pragma once

#include <QFont>

// The first installed family that writes Japanese; empty when there is none.
QString japaneseFamily();
// `base` with the Japanese family (unchanged when none is installed) and `pointSize` (kept when 0).
QFont japaneseFont(const QFont& base, int pointSize = 0);
