// The book chosen when the current book was opened.
#include "reader/engine/book/OpenBook.h"

#include "reader/engine/book/PlainTextBook.h"
#include "reader/engine/book/StructuredBook.h"

namespace {

PlainTextBook plainTextBook;
StructuredBook structuredBook;

} // namespace

OpenBook& openBook()
{
    // The open step (navigation/BookFile.h) sets the flag once for the book it opens.
    if (structuredBookOpen)
        return structuredBook;
    return plainTextBook;
}
