// Going back along link jumps: the open book keeps the places link jumps left, newest first
// (pushReturnPosition in book/BookPositions.h stores them). UI thread.
#pragma once

// Opens the newest place on the stack and drops it; nothing when the stack is empty. true when
// it moved.
bool popReturnPosition();
