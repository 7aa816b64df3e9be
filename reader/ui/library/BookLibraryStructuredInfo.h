// The book information of a structured book (".TLF") as the book list shows it. The structured-
// book engine installs the reader; until it does, no structured book has information, and the
// list shows such a book by its file name.
#pragma once

#include <QString>

// Fills title and author from the book's information, and hasUserData when the book's user-data
// file exists; false when the information cannot be read.
using StructuredBookInfoReader
    = bool (*)(const QString& path, QString& title, QString& author, bool& hasUserData);

void setStructuredBookInfoReader(StructuredBookInfoReader reader);
bool readStructuredBookInfo(const QString& path, QString& title, QString& author, bool& hasUserData);
