// The book list's reader of a structured book's title and author (see
// reader/ui/library/BookLibraryStructuredInfo.h): the container's first two information texts,
// and whether the book's user-data file exists. Any thread that may open files.
#pragma once

#include <QString>

bool readStructuredBookListInfo(const QString& path, QString& title, QString& author, bool& hasUserData);
