// Shared set-up of the per-book file tests: a book path in a fresh folder, a recording front end,
// the stand-in structured-book engine, and file helpers.
#pragma once

#include "tests/support/engine/RecordingFrontEnd.h"
#include "tests/support/reader/FakeStructuredBook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

class RecordFilesTest : public ::testing::Test {
protected:
    std::string bookPath() const { return (dir.path() + "/story.bvf").toStdString(); }
    QString path(const char* name) const { return dir.path() + "/" + name; }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QStringList files() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
    static QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

    QTemporaryDir dir;
    RecordingFrontEnd frontEndFake;
    FakeStructuredBook book;
};
