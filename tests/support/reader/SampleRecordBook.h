// A small structured book for the per-book file fuzzers and their seed generator: three entries
// with object states, volume states, two automatic and three user bookmarks, display values and
// book-information texts. The fuzzers read onto a fresh copy of it, the seeds are written from it,
// so that a seed reaches every section.
#pragma once

#include "tests/support/reader/FakeStructuredBook.h"

#include <QString>

#include <cstring>

// The book as it stands before anything is read into it.
inline void fillSampleBookTables(FakeStructuredBook& book)
{
    book.bookInfo.texts = { "題名", "著者", "", "版元" };
    book.entries.clear();
    book.addEntry("ENT001");
    book.addEntry("ENT002");
    book.addEntry("ENT003");
    book.volumeStates = { { 2, 0, 0, "door" }, { 2, 1, 1, "lamp" }, { 0, 0, 1, "temp" } };
}

// The book with something in every section: changed entries and objects, bookmarks, a font.
inline void fillSampleBook(FakeStructuredBook& book)
{
    fillSampleBookTables(book);
    book.entries[0].overrideByte = 3;
    book.entries[0].objectStates = { { 2, 0, 1, "box" }, { 0, 1, 0, "blink" } };
    book.entries[1].currentText = "after";
    book.entries[1].initialText = "before";
    book.entries[2].objectStates = { { 2, 1, 0, "gate" } };
    book.volumeStates[0].currentValue = 1;
    book.displayLayer = BookDisplayLayer { 1, 2, 3, 4, 5, 6, 0x11, 7, "明朝" };
    const struct {
        JumpSlot position;
        const char* stamp;
        const char* title;
    } marks[] = {
        { { 1, 12, 0 }, "2026-01-02T03:04:05", nullptr },
        { { 0, 4, 0 }, "2026-01-01T00:00:00", nullptr },
        { { 2, 7, 0 }, "2026-02-01T10:00:00", "しおり甲" },
        { { 0, 1, 0 }, "2026-02-02T10:00:00", nullptr },
        { { 1, 99, 0 }, "2026-02-03T10:00:00", "Zürich 栞" },
    };
    book.bookmarkTable = BookmarkTable {};
    for (const auto& mark : marks) {
        BookmarkRecord& record = book.bookmarkTable.records[book.bookmarkTable.count++];
        record.position = mark.position;
        std::strncpy(record.dateStamp, mark.stamp, kDateStampLength);
        if (mark.title)
            record.title = QString::fromUtf8(mark.title);
    }
}
