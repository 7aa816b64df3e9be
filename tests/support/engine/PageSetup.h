// The page the layout and navigation tests lay text out on: the view size and the settings that
// shape a page (spacing, margins and bold off), and a fresh white page image as the drawing
// device. Needs a started engine (theSettings set).
#pragma once

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QImage>

namespace engine_test {

struct PageSetup {
    int width = 480;
    int height = 640;
    int fontSize = 16;
    int lineSpacing = 3;
    int layoutMode = 0;
    int rubyMode = 1;
    int lineFeedMode = 0;
    int scrollBar = 0;
};

// Sets the view size and the page settings; the caller recomputes the layout metrics.
inline void applyPageSetup(const PageSetup& setup)
{
    engine().viewWidth = setup.width;
    engine().viewHeight = setup.height;
    ViewerSettings& s = *engine().theSettings;
    s.fontSize = setup.fontSize;
    s.lineSpacing = setup.lineSpacing;
    s.layoutMode = setup.layoutMode;
    s.rubyMode = setup.rubyMode;
    s.lineFeedMode = setup.lineFeedMode;
    s.scrollBarShown = setup.scrollBar;
    s.charSpacing = 0;
    s.margin = 0;
    s.bold = 0;
}

// Makes `page` a fresh white image of the size and the drawing device.
inline void replacePage(QImage& page, int width, int height)
{
    currentDrawContext()->setDevice(nullptr);
    page = QImage(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    currentDrawContext()->setDevice(&page);
}

} // namespace engine_test
