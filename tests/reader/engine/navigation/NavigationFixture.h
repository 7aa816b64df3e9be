// Set-up of the book-opening and navigation tests: the engine test set-up with the pinned 16/24
// pixel TEC font registered and the default page geometry; books written to a temporary folder,
// and the line starts of a whole book found by laying it out from its first byte in one buffer.
#pragma once

#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include "tests/support/engine/EngineFixture.h"
#include "tests/support/reader/LongBook.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace navigation_test {

inline std::string sourceDir()
{
    const char* dir = std::getenv("LUMEN_SOURCE_DIR");
    return dir ? dir : ".";
}

inline std::string sampleDir()
{
    return sourceDir() + "/samples/Book_Files";
}

inline std::vector<std::uint8_t> sjis(const std::string& utf8)
{
    std::vector<char> out(utf8.size() * 2 + 2);
    const int n = utf8ToSjis(utf8.c_str(), out.data(), static_cast<int>(out.size()));
    return std::vector<std::uint8_t>(out.begin(), out.begin() + n);
}

using engine_test::PageSetup;

class NavigationTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (const char* name : { "IPAG16.TEC", "IPAG24.TEC" }) {
            const QString from = QString::fromStdString(sourceDir()) + "/tests/data/fonts/" + name;
            ASSERT_TRUE(QFile::copy(from, home->fontPath + "/" + name));
        }
        scanDisplayFonts();
        QStringList families;
        ASSERT_EQ(fontFamilyCatalog(families), 1);
        setFontFamily(families.at(0));
        configure(PageSetup {});
    }

    // Writes the book into the test's folder; returns its path.
    std::string writeBook(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = home->root.path().toStdString() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    std::string sampleBook(const char* name) { return sampleDir() + "/" + name; }

    static std::int64_t pageOffset() { return blockOffsetOf(engine().pageStartPtr); }

    // Offsets of every line start of the whole book laid out from its first byte in one buffer
    // (the buffer restored afterwards). With bare-LF text the bare LFs are CRs as in the blocks.
    std::set<std::int64_t> allLineStarts(std::vector<std::uint8_t> bytes, bool bareLf)
    {
        if (bareLf)
            bareLfToCr(bytes.data(), bytes.size(), 0);
        for (std::uint8_t& b : bytes)
            if (b == 0)
                b = ' ';
        bytes.push_back(0);
        setPlainTextBlock(bytes.data());
        std::set<std::int64_t> starts;
        const std::uint8_t* p = bytes.data();
        while (*p) {
            starts.insert(p - bytes.data());
            const std::uint8_t* next = measureLine(p);
            if (next <= p)
                break;
            p = next;
        }
        setPlainTextBlock(engine().textBlockBuffer);
        return starts;
    }
};

} // namespace navigation_test
