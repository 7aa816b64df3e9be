// Structured books made by the test-support writers and opened through a started engine with the
// structured-book services installed: the engine test set-up (fresh HOME, recording front end)
// plus helpers that write a book of N entries and open it the way the viewer does.
#pragma once

#include "reader/engine/book/BookOpening.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/book/BookOpen.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "tests/support/engine/EngineFixture.h"
#include "writers/container/ContainerWriter.h"
#include "writers/container/MainDocumentWriter.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <string>
#include <vector>

namespace structured_test {

// The XML text of an entry: a body of `paragraphs` paragraphs that say which entry they belong to.
inline QByteArray entryText(int n, int paragraphs = 1)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>";
    for (int p = 0; p < paragraphs; ++p)
        text += "<p>" + QByteArray::number(n) + "ページ目の本文です。</p>";
    return text + "</text_body></text_data>";
}

inline QByteArray entryId(int n)
{
    return QByteArray("PG") + QByteArray::number(n).rightJustified(4, '0');
}

// A document of `count` entries "PG0000".., texts "text/NNNN.xml".
inline MainDocumentPlan documentOf(int count)
{
    MainDocumentPlan doc;
    for (int n = 0; n < count; ++n) {
        DocEntryPlan entry;
        entry.id = entryId(n);
        entry.textEntry = "text/" + QByteArray::number(n).rightJustified(4, '0') + ".xml";
        entry.text = entryText(n);
        doc.entries.push_back(entry);
    }
    return doc;
}

class StructuredBookTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        structuredEngine.install();
        bookDir = home->root.path() + "/books";
        QDir().mkpath(bookDir);
    }

    void TearDown() override
    {
        closeStructuredBook();
        EngineTest::TearDown();
    }

    // Writes a container holding the document and the extra entries; returns its path.
    std::string writeBook(const MainDocumentPlan& doc, const std::vector<ContainerEntryPlan>& extra = {},
        const QString& fileName = "book.TLF", const QByteArray& title = "本の題名",
        const QByteArray& author = "書いた人")
    {
        ContainerPlan container;
        container.text1 = title;
        container.text2 = author;
        QString error;
        EXPECT_TRUE(addMainDocument(doc, &container, &error)) << error.toStdString();
        for (const ContainerEntryPlan& entry : extra)
            container.entries.push_back(entry);
        return writeContainer(container, fileName);
    }

    std::string writeContainer(const ContainerPlan& container, const QString& fileName = "book.TLF")
    {
        QString error;
        const QByteArray bytes = buildContainer(container, &error);
        EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
        const QString path = bookDir + "/" + fileName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        return QFile::encodeName(path).toStdString();
    }

    // Opens the book the way the viewer does (the recent-book entry, the structured choice).
    bool openBook(const std::string& path) { return engineOpenBook(path.c_str()); }
    void closeBook() { closePlainTextFile(); }

    // Opens the book laid out in layout mode `mode`, at its first entry.
    void openInMode(const std::string& path, int mode)
    {
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        configure(setup);
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(gotoFirstEntry(), 1);
    }

    // Puts a recent-book entry for `path` with these jump jumps first in the list.
    void rememberPosition(const std::string& path, const std::vector<JumpSlot>& jumps)
    {
        RecentBookEntry& entry = engine().theSettings->recentBooks[0];
        clearRecentEntry(&entry);
        std::strncpy(entry.path, path.c_str(), sizeof entry.path - 1);
        for (std::size_t i = 0; i < jumps.size() && i < 4; ++i)
            entry.jumpSlots[i] = jumps[i];
    }

    StructuredBookEngine structuredEngine;
    StructuredServicesImpl& services = structuredEngine.book;
    BookRecordsImpl& records = structuredEngine.records;
    QString bookDir;
};

} // namespace structured_test
