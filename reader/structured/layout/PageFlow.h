// Pages of an entry's flow: the lines that fit across the page from a page start, where the next
// page starts, and where the page that ends at a given start begins. Lines always begin at the
// same places whatever page they are on (every forced new line begins a line), so paging back
// from a page start finds the page that paging forward came from. UI thread.
#pragma once

#include "reader/structured/layout/LineBreaking.h"

#include <cstddef>
#include <vector>

struct PageFrame {
    int across = 0; // room across the lines (after margins), pixels
    int linePitch = 0; // across step of a line of the base size
    int lineGap = 0; // added to a line's largest character size
    int objectSize = 20; // the placeholder box of an object that is not a picture
    bool vertical = false; // vertical writing: a picture's width lies across the lines
};

struct PageLayout {
    std::vector<LineSpan> lines;
    std::vector<int> extents; // of each line across the page (the room it clears before it included)
    std::size_t next = 0; // where the following page starts (the flow's size at its end)
    bool endsAtPageBreak = false;
    FloatContext startFloats; // floats of earlier pages beside the page's first lines
    FloatContext nextFloats; // beside the first line of the following page
};

// The extent of a line across the page: the room it clears before it, its own, and the room a
// float's rest takes after the content's last line or before a page break.
int lineExtent(const LineSpan& line, const EntryFlow& flow, const PageFrame& frame);
// Its own, where its characters stand.
int lineOwnExtent(const LineSpan& line, const EntryFlow& flow, const PageFrame& frame);
// Lays out the page that starts at item `start`, a line start, beside the floats in use there
// (the first form finds them).
PageLayout layoutPage(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const PageFrame& frame);
PageLayout layoutPage(const EntryFlow& flow, std::size_t start, const FloatContext& floats,
    const LineRules& rules, const PageFrame& frame);
// The floats in use beside the line that holds item `at`: found by laying out the lines from the
// last place before it that no float reaches past.
FloatContext floatContextAt(
    const EntryFlow& flow, std::size_t at, const LineRules& rules, const PageFrame& frame);
// The start of the line that holds item `item`.
std::size_t lineStartOf(
    const EntryFlow& flow, std::size_t item, const LineRules& rules, const PageFrame& frame);
// The start of the page before the one that starts at `start` (0 < start <= item count): the
// start from which a page ends exactly there, else the earliest line start whose lines up to
// there fit. Pages never reach back over a page break.
std::size_t previousPageStart(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const PageFrame& frame);
// True when item i begins a line wherever the lines before it end.
bool isHardLineStart(const EntryFlow& flow, std::size_t i);
