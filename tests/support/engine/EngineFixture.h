// The engine test set-up: a fresh HOME and font folder, a recording front end installed before
// the engine starts (so it sees every warning of the start), a started engine and a white
// 480 x 640 page image as the drawing device. The fixtures of the settings, command, layout and
// navigation tests derive from it and add what their tests need (a book, pinned fonts, a page
// geometry). Tear-down stops the timers, releases the device, stops the engine and puts back the
// engine globals and test hooks a test may have changed.
#pragma once

#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/state/EngineState.h"

#include "platform/Fonts.h"

#include "EngineTestHome.h"
#include "PageSetup.h"
#include "RecordingFrontEnd.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace engine_test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<EngineTestHome>();
        if (substitutesFonts)
            platform::installFontSubstitutions();
        frontEndFake = std::make_unique<RecordingFrontEnd>();
        ASSERT_TRUE(engineStart());
        // Engine start installs the plain-text page frame; a fixture that counts the geometry
        // recomputations takes the fake's instead.
        if (recordsPageFrame)
            setPageFrameProvider(frontEndFake.get());
        replacePage(page, 480, 640);
    }

    void TearDown() override
    {
        stopEngineTimer(kAllTimerSlots);
        currentDrawContext()->end(true);
        currentDrawContext()->setDevice(nullptr);
        setPlainTextBlock(nullptr);
        engine().plainLayout.measureOnly = 0;
        chooseBook(BookKind::PlainText);
        setStructuredServices(nullptr);
        engineStop();
        frontEndFake.reset();
        engine().plainBookOpen = 0;
        injectBlockBufferAllocationFailure(false);
    }

    // The view size and the page settings of `setup`, a fresh white page image of that size, and
    // the page geometry recomputed for them.
    void configure(const PageSetup& setup)
    {
        applyPageSetup(setup);
        if (page.width() != setup.width || page.height() != setup.height)
            replacePage(page, setup.width, setup.height);
        else
            page.fill(Qt::white);
        recomputeLayoutMetrics();
    }

    // Set by a derived fixture's constructor: the fake's page frame (inset pageFrameInset, every
    // recomputation counted) instead of the plain-text layout's, and the platform's font
    // substitutions (the outline family resolved as the reader resolves it).
    bool recordsPageFrame = false;
    bool substitutesFonts = false;

    std::unique_ptr<EngineTestHome> home;
    std::unique_ptr<RecordingFrontEnd> frontEndFake;
    QImage page;
};

} // namespace engine_test
