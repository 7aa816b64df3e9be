// Set-up of the plain-text layout tests: the engine test set-up with the outline family resolved
// as the reader resolves it and a plain-text book marked open; Shift_JIS text made from UTF-8 in a
// 0-terminated block, and dumps of composed rows and annotation records as text.
#pragma once

#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include "tests/support/engine/EngineFixture.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace layout_test {

// A 0-terminated Shift_JIS block made from UTF-8 text.
struct SjisBlock {
    std::vector<std::uint8_t> bytes;
    explicit SjisBlock(const std::string& utf8)
    {
        bytes.assign(utf8.size() * 2 + 2, 0);
        const int n
            = utf8ToSjis(utf8.c_str(), reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(n) + 1);
        bytes[static_cast<std::size_t>(n)] = 0;
    }
    SjisBlock(const std::uint8_t* raw, std::size_t length)
        : bytes(raw, raw + length)
    {
        bytes.push_back(0);
    }
    const std::uint8_t* data() const { return bytes.data(); }
    int offsetOf(const std::uint8_t* p) const { return static_cast<int>(p - bytes.data()); }
};

inline std::string toUtf8(const std::uint8_t* sjis, int length)
{
    return sjisToStringN(reinterpret_cast<const char*>(sjis), length).toStdString();
}

// "漢" for a full-width cell, "h:a" half-width, "p:12" a pair in one cell, "u:12" an upright
// pair, "-" a hyphen, "P" a paragraph mark; cells separated by blanks.
inline std::string dumpRow(const CellRow& row)
{
    std::string out;
    for (int i = 0; i < row.cellCount; ++i) {
        const std::uint8_t* cell = row.cell(i);
        if (!out.empty())
            out += ' ';
        switch (cell[0]) {
        case kCellFullWidth:
            out += toUtf8(cell + 1, 2);
            break;
        case kCellHalfWidth:
            out += "h:" + std::string(1, static_cast<char>(cell[1]));
            break;
        case kCellHalfPair:
            out += "p:" + std::string { static_cast<char>(cell[1]), static_cast<char>(cell[2]) };
            break;
        case kCellUprightPair:
            out += "u:" + std::string { static_cast<char>(cell[1]), static_cast<char>(cell[2]) };
            break;
        case kCellHyphen:
            out += "-";
            break;
        case kCellParagraph:
            out += "P";
            break;
        default:
            out += "?";
        }
    }
    return out;
}

// The cells of a laid-out line, as dumpRow writes a row's.
inline std::string dumpCells(const plain::LaidOutLine& line)
{
    CellRow row;
    for (const plain::LaidOutCell& cell : line.cells)
        row.append(cell.kind, cell.bytes[0], cell.bytes[1]);
    return dumpRow(row);
}

// "line/column/base:text" per record of a laid-out line, separated by "; ".
inline std::string dumpAnnotations(const plain::LaidOutLine& line)
{
    std::string out;
    for (const plain::LaidOutAnnotation& record : line.annotations) {
        if (!out.empty())
            out += "; ";
        out += std::to_string(record.line) + "/" + std::to_string(record.column) + "/"
            + std::to_string(record.baseLength) + ":"
            + toUtf8(reinterpret_cast<const std::uint8_t*>(record.text.data()),
                static_cast<int>(record.text.size()));
    }
    return out;
}

// "line/column/base:text" per record, separated by "; ".
inline std::string dumpAnnotations()
{
    std::string out;
    int offset = 0;
    while (offset < engine().plainLayout.annotationFill) {
        const std::uint8_t* r = engine().plainLayout.annotations.data() + offset;
        AnnotationRecord record;
        if (!readAnnotation(r, engine().plainLayout.annotationFill - offset, &record)) {
            out += "<broken>";
            break;
        }
        if (!out.empty())
            out += "; ";
        out += std::to_string(record.line) + "/" + std::to_string(record.column) + "/"
            + std::to_string(record.baseLength) + ":" + toUtf8(record.text, 2 * record.textChars);
        EXPECT_EQ(r[record.length - 2], 0) << "text terminator";
        offset += record.length;
    }
    return out;
}

using engine_test::PageSetup;

class LayoutTest : public engine_test::EngineTest {
protected:
    LayoutTest() { substitutesFonts = true; }

    void SetUp() override
    {
        EngineTest::SetUp();
        engine().plainBookOpen = 1;
    }

    // Draws with the pinned 16 and 24 pixel TEC fonts of the tests (the display family the
    // engine scans from the font folder); false when they cannot be installed.
    bool useRegisteredFont()
    {
        const QString source = QString::fromLocal8Bit(qgetenv("LUMEN_SOURCE_DIR"));
        for (const char* name : { "IPAG16.TEC", "IPAG24.TEC" }) {
            const QString from = source + "/tests/data/fonts/" + name;
            if (!QFile::copy(from, home->fontPath + "/" + name))
                return false;
        }
        scanDisplayFonts();
        QStringList families;
        if (fontFamilyCatalog(families) != 1)
            return false;
        setFontFamily(families.at(0));
        return true;
    }

    // Composes the first row of the text; returns the offset where the next row begins.
    int compose(const SjisBlock& block, std::string* cells, int* endOfText = nullptr, int line = 0)
    {
        setPlainTextBlock(block.data());
        resetCharRing();
        int count = 0;
        int ended = 0;
        const std::uint8_t* next = composeLine(row, block.data(), line, &count, &ended);
        EXPECT_EQ(count, row.cellCount);
        if (cells)
            *cells = dumpRow(row);
        if (endOfText)
            *endOfText = ended;
        return block.offsetOf(next);
    }

    CellRow row;
};

} // namespace layout_test
