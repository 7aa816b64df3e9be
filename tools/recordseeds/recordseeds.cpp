// Writes the seeds of the option-file and user-data fuzzers: the files the writers make for the
// sample book in a few shapes (empty, full, every bookmark taken), copied into the two folders,
// where each seed is replaced only by a whole file (platform/outputfile).
#include "platform/LocalFiles.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/qtargs/QtCommandLine.h"
#include "reader/engine/records/BookOptionsFile.h"
#include "reader/engine/records/UserDataFile.h"

#include "tests/support/reader/SampleRecordBook.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

// Builds one book in memory per shape, has the two record writers save it under a temporary
// folder, and copies the resulting .cop and .udt files into the option and user-data folders under
// the shape's name. Shapes run in order and share the same scratch files, so each pair is copied
// out before the next shape is written. The first failure ends the run with status 1, and seeds
// already copied stay in place.
const toolargs::Usage kUsage { "recordseeds",
    "usage: recordseeds <option-seed-folder> <user-data-seed-folder>\n",
    "Writes the seeds of the per-book option and user-data fuzzers, made from the test support's\n"
    "sample book, into the two folders.\n"
    "Exit status: 0 written, 1 a seed could not be made or written, 2 bad arguments.\n" };

// An unreadable source returns false without a message, while a failed replacement prints its own;
// the caller adds a line naming the shape in both cases.
bool copyInto(const QString& from, const QString& folder, const QString& name)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QString error;
    if (platform::replaceFileContents(folder + "/" + name, source.readAll(), &error))
        return true;
    std::fprintf(stderr, "recordseeds: cannot write %s\n", platform::encodeFileName(error).constData());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, {}, argc, argv, kUsage))
        return *done;
    const QStringList folders = arguments.positionalArguments();
    if (folders.size() != 2)
        return toolargs::refuse(kUsage);
    const QString optionFolder = folders[0];
    const QString userFolder = folders[1];
    platform::guardToolOutputs();
    platform::makeFolders(optionFolder);
    platform::makeFolders(userFolder);
    // Removed with its contents when main returns, on the error paths too.
    QTemporaryDir scratch;
    const QByteArray bookPath = (scratch.path() + "/book.bvf").toLocal8Bit();

    struct Shape {
        const char* name;
        std::function<void(FakeStructuredBook&)> fill;
    };
    const Shape shapes[] = {
        { "empty", fillSampleBookTables },
        { "sample", fillSampleBook },
        { "all_bookmarks",
            [](FakeStructuredBook& book) {
                fillSampleBook(book);
                // The count is both the next free index and the source of the values, so it is
                // raised last: at count 4 the record gets position { 1, 4, 0 } and the title "mark
                // 4". Bookmarks from the sample fill are kept.
                while (book.bookmarkTable.count < kMaxBookmarks) {
                    BookmarkRecord& record = book.bookmarkTable.records[book.bookmarkTable.count];
                    record.position = JumpSlot { book.bookmarkTable.count % 3, book.bookmarkTable.count, 0 };
                    record.title = QString("mark %1").arg(book.bookmarkTable.count);
                    ++book.bookmarkTable.count;
                }
            } },
    };
    for (const Shape& shape : shapes) {
        // A new book for each shape, so no bookmarks carry over from the one before.
        FakeStructuredBook book;
        shape.fill(book);
        // The writers report success as 1, and take the book's path but not the book object.
        if (writeBookOptions(bookPath.constData()) != 1 || writeUserData(bookPath.constData()) != 1) {
            std::fprintf(stderr, "recordseeds: cannot write the %s files\n", shape.name);
            return 1;
        }
        if (!copyInto(scratch.path() + "/book.cop", optionFolder, QString("%1.cop").arg(shape.name))
            || !copyInto(scratch.path() + "/book.udt", userFolder, QString("%1.udt").arg(shape.name))) {
            std::fprintf(stderr, "recordseeds: cannot copy the %s files\n", shape.name);
            return 1;
        }
    }
    return 0;
}
