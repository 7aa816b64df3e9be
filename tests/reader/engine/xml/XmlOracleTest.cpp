// Random well-formed book texts give the same elements, attributes and text as Python's expat
// parser (tools/xml-oracle/expat_events.py), once its text is cut into runs by the reader's blank
// and line-break rules. UTF-8 and Shift_JIS, with and without the keep-blanks flag.
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/XmlReader.h"

#include "reader/engine/text/TextConversion.h"
#include "tools/support/xml/InMemoryBook.h"
#include "tests/support/xml/RandomBookText.h"
#include "tools/support/xml/TreeDump.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Turns the reader's callbacks into text lines that can be compared one for one with the oracle's:
// "S name key=value" for a start tag, "E name" for an end tag and "T run|run" for the text between
// two tags.
struct Collector {
    Events events;
    std::string runs; // the runs since the last tag, joined by '|'
    // Whether attribute bytes arrive in Shift_JIS and need converting before they are compared.
    bool sjis = false;

    // Writes the pending runs as one T line. It must run before a tag is recorded, or the text
    // would appear after the tag that ended it. With no pending runs nothing is written, so
    // adjacent tags leave no empty T line between them.
    void flush()
    {
        if (!runs.empty())
            events.push_back("T " + runs);
        runs.clear();
    }
};

// The callbacks are plain functions without a pointer to their collector, so they reach it here.
// It is set only while readerEvents is parsing, and parses that use it cannot overlap.
Collector* collector = nullptr;

// Attribute values are handed over in the document's own encoding, while the oracle's lines are
// UTF-8, so Shift_JIS values are converted first.
std::string attributeText(const char* bytes)
{
    return collector->sjis ? sjisToString(bytes).toStdString() : std::string(bytes);
}

// The attributes come packed as key, zero byte, value, zero byte, repeated count times. For
// size="3" on a font tag the cursor steps over "size" and its zero, reads "3", and the event
// becomes "S font size=3".
int onStart(const char* name, int count, const char* attributes, int, std::uint32_t)
{
    collector->flush();
    std::string event = std::string("S ") + name;
    const char* cursor = attributes;
    for (int i = 0; i < count; ++i) {
        const std::string key = cursor;
        // One more than the key's length, to pass its terminating zero and land on the value.
        cursor += key.size() + 1;
        event += " " + key + "=" + attributeText(cursor);
        cursor += std::strlen(cursor) + 1;
    }
    collector->events.push_back(event);
    return 1;
}

void onEnd(const char* name)
{
    collector->flush();
    collector->events.push_back(std::string("E ") + name);
}

// The bar between runs makes their boundaries part of the comparison: runs "a" and "b" give "T
// a|b", which differs from a single run "ab".
int onCharacters(const std::uint16_t* units, int count, std::uint32_t, std::uint32_t)
{
    collector->runs
        += (collector->runs.empty() ? "" : "|") + dumpUnits(units, static_cast<std::uint32_t>(count));
    return 1;
}

// Parses the bytes as the entry "text" of an in-memory book and returns the collected lines. The
// book, the collector and the reader state are locals, so the parse has to finish before this
// returns.
Events readerEvents(const std::string& bytes, bool sjis, bool keepBlanks)
{
    InMemoryBook book;
    book.setEntry("text", bytes);
    Collector events;
    events.sjis = sjis;
    collector = &events;
    auto state = std::make_unique<XmlReaderState>();
    xmlSetCallbacks(state.get(), onStart, onEnd, onCharacters, keepBlanks ? 1 : 0);
    xmlSetUserData(0, static_cast<std::uint32_t>(bytes.size()), nullptr);
    xmlParse("text");
    // Text after the last tag has no later tag to flush it.
    events.flush();
    EXPECT_EQ(xmlAtEnd(), kXmlEnded);
    // The state is freed on return, so the engine must not keep pointing to it.
    engine().xmlReaderState = nullptr;
    collector = nullptr;
    return events.events;
}

// The oracle's events, by file path.
std::map<std::string, Events> oracleEvents(const QStringList& paths, bool keepBlanks)
{
    // The variable has to name the source tree; when it is unset the path starts at the file
    // system's root and the script is not found.
    const QString script = qEnvironmentVariable("LUMEN_SOURCE_DIR") + "/tools/xml-oracle/expat_events.py";
    QStringList arguments { script };
    if (keepBlanks)
        arguments << "--keep-blanks";
    // One process handles the whole list, so Python starts once for each blanks mode instead of
    // once for each document.
    arguments << paths;
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Fixes the script's output to UTF-8 whatever the locale, since its lines are compared byte
    // for byte.
    environment.insert("PYTHONIOENCODING", "utf-8");
    python.setProcessEnvironment(environment);
    python.start("python3", arguments);
    // Waits without a time limit; a python3 that cannot be started makes this return false.
    EXPECT_TRUE(python.waitForFinished(-1));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::map<std::string, Events> byPath;
    // Points into the map while further documents are added, which is sound because inserting into
    // a std::map does not move its elements.
    Events* current = nullptr;
    // A line "== path" opens a document's section and the lines after it are its events. The
    // header alone creates the map entry, so a document without events is still counted. The empty
    // piece after the last line break is skipped.
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (line.startsWith("== "))
            current = &byPath[line.mid(3).toStdString()];
        else if (current && !line.isEmpty())
            current->push_back(line.toStdString());
    }
    return byPath;
}

TEST(XmlOracleTest, RandomDocumentsAgreeWithExpat)
{
    constexpr int documentsPerEncoding = 150;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Document {
        QString path;
        std::string bytes;
        bool sjis;
    };
    std::vector<Document> documents;
    // The fixed seed gives the same documents on every run, so a failure can be repeated.
    RandomBookText generator(20261212);
    // Documents 0 to 149 are UTF-8 and 150 to 299 are Shift_JIS.
    for (int i = 0; i < 2 * documentsPerEncoding; ++i) {
        const bool sjis = i >= documentsPerEncoding;
        std::string bytes = generator.document(sjis, sjis ? "Shift_JIS" : "UTF-8");
        // The generator's text is UTF-8 even when its declaration says Shift_JIS, so the bytes are
        // converted here to match the declaration.
        if (sjis) {
            MallocPtr<char> encoded(stringToSjis(QString::fromStdString(bytes)));
            ASSERT_NE(encoded, nullptr);
            bytes = encoded.get();
        }
        const QString path = folder.filePath(QString("doc%1.xml").arg(i, 3, 10, QChar('0')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(
            file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
        // Closing writes out what is still buffered, before Python opens the file by its path.
        file.close();
        documents.push_back({ path, bytes, sjis });
    }
    QStringList paths;
    for (const Document& d : documents)
        paths << d.path;

    for (const bool keepBlanks : { false, true }) {
        const std::map<std::string, Events> oracle = oracleEvents(paths, keepBlanks);
        ASSERT_EQ(oracle.size(), documents.size());
        // Counts event lines of all three kinds, not just start tags.
        int elements = 0;
        for (const Document& d : documents) {
            const Events ours = readerEvents(d.bytes, d.sjis, keepBlanks);
            const auto it = oracle.find(d.path.toStdString());
            ASSERT_NE(it, oracle.end());
            EXPECT_EQ(ours, it->second) << d.path.toStdString() << " keep blanks " << keepBlanks << "\n"
                                        << d.bytes;
            elements += static_cast<int>(ours.size());
        }
        // More than 1500 lines over 300 documents, so an average above five for each. Without
        // this, two empty results would also agree.
        EXPECT_GT(elements, 10 * documentsPerEncoding); // the documents are not trivially small
    }
}

} // namespace
