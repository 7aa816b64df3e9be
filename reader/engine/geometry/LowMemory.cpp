// Fonts given back when memory runs short.
#include "reader/engine/geometry/LowMemory.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QString>

namespace {

constexpr char kLowMemoryMessage[] = "メモリが不足しています。\nフォントをアンロードしました。";

} // namespace

// Without a view state this returns before anything is unloaded. Otherwise the fonts go and the
// counts are cleared first, so the layout that follows sees an engine with no registered fonts.
// The family, the size table and the page are redone just when a display font was chosen.
int unloadFontsOnLowMemory()
{
    if (!engine().theViewState)
        return 1;
    unloadAllExternalFonts();
    // Zero and not a negative count: recomputeLayoutMetrics scans the font folder again for a
    // count below 0, and loads a display font for one above 0.
    engine().theViewState->fontCount = 0;
    engine().theViewState->displayFontCount = 0;
    if (engine().theSettings && engine().theSettings->fontChoice != 0) {
        applyFontFamily();
        fontSizeTable(true);
        const int size = fontSizeAtMost(engine().theSettings->fontSize);
        int callerValue = 0;
        DrawContext* context = currentDrawContext();
        if (context) {
            // Read just to be handed back unchanged to applyFont.
            context->fontInfo(nullptr, nullptr, nullptr, nullptr, &callerValue);
            context->applyFont(engine().fontFamilyName, size > 0 ? size : engine().theSettings->fontSize,
                engine().theSettings->bold, callerValue, true);
        } else {
            if (size > 0)
                engine().theSettings->fontSize = size;
            recomputeLayoutMetrics();
        }
        frontEnd().showWarning(QString::fromUtf8(kLowMemoryMessage));
        frontEnd().repaintView();
    }
    return 1;
}
