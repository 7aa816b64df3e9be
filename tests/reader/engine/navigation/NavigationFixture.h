// Shared setup of the book-opening and navigation tests: an offscreen application, a started
// engine with a fresh HOME, the pinned 16/24 pixel TEC font registered, the plain-text layout
// installed, a recording front end, books written to a temporary folder, and the line starts of
// a whole book found by laying it out from its first byte in one buffer.
#pragma once

#include "reader/engine/BookFile.h"
#include "reader/engine/CharClasses.h"
#include "reader/engine/DrawContext.h"
#include "reader/engine/EngineState.h"
#include "reader/engine/FontRegistry.h"
#include "reader/engine/FontSizes.h"
#include "reader/engine/Navigation.h"
#include "reader/engine/PlainPage.h"
#include "reader/engine/TextConversion.h"

#include "../support/EngineTestHome.h"
#include "../support/PageSetup.h"
#include "../support/RecordingFrontEnd.h"
#include "tests/support/reader/LongBook.h"

#include <QFile>
#include <QImage>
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

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<EngineTestHome>();
        frontEndFake = std::make_unique<RecordingFrontEnd>();
        installPlainTextLayout();
        ASSERT_TRUE(engineStart());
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

    void TearDown() override
    {
        theDrawContext.end(true);
        engineStop();
        theDrawContext.setDevice(nullptr);
        frontEndFake.reset();
        injectBlockBufferAllocationFailure(false);
    }

    void configure(const PageSetup& setup)
    {
        engine_test::applyPageSetup(setup);
        engine_test::replacePage(page, setup.width, setup.height);
        recomputeLayoutMetrics();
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

    static std::int64_t pageOffset() { return blockOffsetOf(pageStartPtr); }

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
        setPlainTextBlock(textBlockBuffer);
        return starts;
    }

    std::unique_ptr<EngineTestHome> home;
    std::unique_ptr<RecordingFrontEnd> frontEndFake;
    QImage page;
};

} // namespace navigation_test
