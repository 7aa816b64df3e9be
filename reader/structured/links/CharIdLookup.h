// What a char_id value names on the current entry: the entry's objects whose link area carries
// the value, and the action of such an object. UI thread.
#pragma once

#include "reader/structured/document/DocumentModel.h"

#include <optional>
#include <string>

// A char_id attribute's value as an id: its first 6 bytes, a shorter value padded with blanks
// the way the book's records store ids.
DocId charIdKey(const char* value);

struct CharIdTarget {
    // The action the value names: a mask, an event object, a jump or another action; null when
    // the value names nothing.
    const CompiledNode* action = nullptr;
    DocId entryId = blankId(); // the jump's target entry
    DocId anchorId = blankId(); // its anchor; for a mask the id it covers
    std::optional<std::string> webAddress; // a jump whose target is a text
    int actionCount = 0; // the actions of the object that carries the value
    bool maskAtIndex = false; // `action` is the mask at the index asked for
};

// The object of `entry` with a link area whose second id is `id` and whose shape holds (x, y)
// (a negative coordinate holds for any shape). With a mask at `actionIndex` among the object's
// actions that mask is the result; otherwise the object's first action decides.
CharIdTarget lookUpCharId(const BookEntry* entry, const DocId& id, int actionIndex, int x, int y);
