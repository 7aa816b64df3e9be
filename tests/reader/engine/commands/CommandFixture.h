// Setup shared by the dispatcher, input and timer tests: a started engine with a fresh HOME, a
// recording front end (whose page frame counts every geometry recomputation) and a page image,
// but no book, so that every redraw is a no-op and only the settings, the view state and the
// recorded front-end calls show what a command did.
#pragma once

#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/PageGeometry.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/state/EngineState.h"

#include "../support/EngineTestHome.h"
#include "../support/RecordingFrontEnd.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace commands_test {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<EngineTestHome>();
        ASSERT_TRUE(engineStart());
        fake = std::make_unique<RecordingFrontEnd>();
        viewWidth = 480;
        viewHeight = 640;
        page = QImage(viewWidth, viewHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        theDrawContext.setDevice(&page);
        recomputeLayoutMetrics();
        fake->clear();
    }

    void TearDown() override
    {
        stopEngineTimer(kAllTimerSlots);
        theDrawContext.end(true);
        theDrawContext.setDevice(nullptr);
        engineStop();
        fake.reset();
        structuredBookOpen = 0;
        plainBookOpen = 0;
    }

    std::unique_ptr<EngineTestHome> home;
    std::unique_ptr<RecordingFrontEnd> fake;
    QImage page;
};

} // namespace commands_test
