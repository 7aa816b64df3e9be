// Set-up of the dispatcher, input and timer tests: the engine test set-up with the recording front
// end's page frame (which counts every geometry recomputation) and a 480 x 640 view, but no book,
// so that every redraw is a no-op and only the settings, the view state and the recorded
// front-end calls show what a command did.
#pragma once

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/EngineFixture.h"

namespace commands_test {

class CommandTest : public engine_test::EngineTest {
protected:
    CommandTest() { recordsPageFrame = true; }

    void SetUp() override
    {
        EngineTest::SetUp();
        engine().viewWidth = 480;
        engine().viewHeight = 640;
        recomputeLayoutMetrics();
        frontEndFake->clear();
    }
};

} // namespace commands_test
