// The book chosen when the current book was opened, among the two the engine has installed.
#include "reader/engine/bridges/OpenBook.h"

#include "reader/engine/state/ReaderEngine.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void booksMissing()
{
    std::fputs("lumenReader: the engine's books are not installed (engine start installs them)\n", stderr);
    std::abort();
}

} // namespace

OpenBook& openBook()
{
    ReaderEngine& e = engine();
    if (!e.currentBook)
        chooseBook(BookKind::PlainText);
    return *e.currentBook;
}

void chooseBook(BookKind kind)
{
    ReaderEngine& e = engine();
    OpenBook* book = kind == BookKind::Structured ? e.structuredBook : e.plainTextBook;
    if (!book)
        booksMissing();
    e.currentBook = book;
}
