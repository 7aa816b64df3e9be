// A placed structured page as text, for golden dumps that a diff shows: the page's lines (where
// they begin and end in the flow, their indent, width and room, and how they were broken), then
// every mark in drawing order at its place in the upright page (characters of a link or a mask
// with their look), then the page's active places when it has any: char_id spans in the press
// frame and object rectangles in the page image, named by their char_id value. UI thread.
#pragma once

#include <string>

struct PagingState;
struct PlacedPage;

std::string dumpPlacedPage(const PagingState& state, const PlacedPage& page);
