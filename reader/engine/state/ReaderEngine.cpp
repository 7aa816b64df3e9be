// The engine's one context.
#include "reader/engine/state/ReaderEngine.h"

namespace reader_engine_detail {
ReaderEngine instance;
} // namespace reader_engine_detail
