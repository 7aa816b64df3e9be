// The page geometry: lines per page, characters per line and their steps, recomputed from the
// window, the font and the display settings after every display change, and the tables sized from
// it (the line table, the layout's row tables, the backward scan's ring, the text block). The
// results live in the engine state (pageMetrics, layoutCapacity, lineTableArea). GUI thread only.
#pragma once

// Recomputes pageMetrics for the current view size and settings, then the page frame and the
// tables; loads the chosen display font. Returns 1.
int recomputeLayoutMetrics();
// Sizes the line table, the layout's row tables, the backward scan's ring and the text block for
// the current page metrics (recomputeLayoutMetrics does this itself).
void reserveLayoutCapacity();
// Frees the line table (engine stop): lineTableArea is null and lineTableCapacity 0 afterwards.
void releaseLineTable();

// The page geometry's font step: applies the settings' font size and bold and sets the character
// cell (fontCellWidth, fontCellHeight). The drawing context's applyCurrentFontSize by default;
// tests install their own to pin the cell. Null restores the default.
using FontSizeApplier = void (*)();
void setFontSizeApplier(FontSizeApplier applier);
