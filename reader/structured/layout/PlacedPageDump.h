// A placed structured page as text, for golden dumps that a diff shows: the page's lines (where
// they begin and end in the flow, their indent, width and room, and how they were broken), then
// every mark in drawing order at its place in the upright page. UI thread.
#pragma once

#include <string>

struct PagingState;
struct PlacedPage;

std::string dumpPlacedPage(const PagingState& state, const PlacedPage& page);
