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
    ReaderEngine& e = engine();
    // Until chooseBook is called the plain-text book answers, so callers get a usable object even
    // with no book open.
    if (!e.currentBook)
        e.currentBook = &plainTextBook;
    return *e.currentBook;
}

void chooseBook(BookKind kind)
{
    // The cast gives both branches the common type OpenBook*.
    engine().currentBook
        = kind == BookKind::Structured ? static_cast<OpenBook*>(&structuredBook) : &plainTextBook;
}
