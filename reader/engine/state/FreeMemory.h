// Whether a large allocation may go ahead: the engine asks before it takes memory by the megabyte
// (an off-screen page, a display font, a parse pass), so that a short machine refuses one request
// instead of failing inside it. GUI thread and the parse passes.
#pragma once

#include <cstdint>

// Non-zero when the available memory exceeds `requestBytes` plus 4 MB. `flag` is kept for the
// callers' sake and changes nothing.
int ensureFreeMemory(std::int64_t requestBytes, int flag);
