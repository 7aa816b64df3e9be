// The two kinds of book, installed in the engine's context.
#include "reader/engine/book/ReaderBooks.h"

#include "reader/engine/book/PlainTextBook.h"
#include "reader/engine/book/StructuredBook.h"
#include "reader/engine/state/ReaderEngine.h"

namespace {

PlainTextBook plainTextBook;
StructuredBook structuredBook;

} // namespace

void installReaderBooks()
{
    ReaderEngine& e = engine();
    e.plainTextBook = &plainTextBook;
    e.structuredBook = &structuredBook;
}
