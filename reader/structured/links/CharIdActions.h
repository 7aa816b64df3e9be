// What a tap on an active place of a structured page does: a char_id span or an object inside
// one names a value; the value toggles masks, starts an event object, opens a web address in the
// browser or jumps to an entry of the book (after the place left was pushed for "リンクを戻る").
// UI thread.
#pragma once

#include "reader/structured/links/CharIdLookup.h"

struct DocNode;

// The image type of an object node by its `type` attribute: 1 PNG, 2 JPEG, 3 CCF, 0 anything
// else (such an object cannot be opened in the image view).
int imageTypeOf(const DocNode* node);

// Acts on a char_id value; dx and dy are the tap's offset on the picture (-1 when none).
void runCharIdAction(const char* value, int dx, int dy);
// With a char_id attribute on the node: remembers the reading place in the history and acts on
// its value; false when the node has none.
bool jumpToCharId(const DocNode* node, int dx, int dy);
// Follows the page's current link (the first char_id span drawn that is no web link); false
// when the page has none.
bool followCurrentLink();
// A tap at (layoutX, layoutY) in the page's layout frame and (screenX, screenY) on the page
// widget: char_id spans first, then the object rectangles. true when it hit an active place.
bool hitTestPageObjects(int layoutX, int layoutY, int screenX, int screenY);

// Event objects go to the animations and sounds of the page; until a handler is set a tap on one
// does nothing.
using EventObjectHandler = void (*)(const ObjectNode& object);
void setEventObjectHandler(EventObjectHandler handler);
