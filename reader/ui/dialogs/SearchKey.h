// The search text as the engine keeps it: Shift_JIS in a fixed buffer, cut to whole characters.
#pragma once

#include <QString>

// Encodes `text` to Shift_JIS into `key` of `size` bytes, 0-terminated, keeping only whole
// characters. Returns the bytes written before the terminator.
int storeSearchKey(const QString& text, char* key, int size);
