// The book's own external-character fonts: every container entry whose name begins with "font/"
// (in any case) is written to the internal book folder as "MPCT01.TEC", "MPCT02.TEC", ... in
// entry order, and the written fonts are registered. UI thread.
#pragma once

// 0 when a font could not be written (that file is removed, later fonts are not written and
// nothing is registered); 1 otherwise.
int extractBookFonts(int handle);
