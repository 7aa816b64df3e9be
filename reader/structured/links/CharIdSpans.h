// The char_id spans of a page as the page walk draws them: each span is recorded when its element
// starts, grows with every character drawn inside it, and decides whether its text is masked or
// coloured as a link. UI thread.
#pragma once

struct DocNode;

// Where the page walk stands when a span starts or ends.
struct CharIdWalk {
    bool drawing = false; // a walk that draws the page (not measuring)
    bool penTrace = false; // a pass that only finds positions for the pen trace
    int linePosition = 0; // across the lines
    int leftOffset = 0; // the page's left offset
    int charSize = 0;
};

// At a char_id element: records its span (at most kMaxCharIdSpans a page), makes it the page's
// current link when it is the first that is no web link, and sets the mask state for its text.
// `start` begins a new span even while another is open. true when the span's text takes the
// link colour.
bool registerCharIdSpan(const DocNode* node, bool start, const CharIdWalk& walk);
// At the end of a char_id element; true when the page text colour comes back.
bool endCharIdSpan(const CharIdWalk& walk);
// For each character drawn inside a span: the newest span grows to the cell whose inner edge
// across the lines is `acrossInner` and which runs from `alongStart` to `alongEnd` along its
// line. true when a link line is to be drawn beside the character (neither masked nor switched
// off in the settings).
bool markCharIdCell(int acrossInner, int alongStart, int alongEnd, bool measuring);
