// The engine's calls to the viewer frame for the tick timer, the clipboard, pointer coordinates
// and paint requests.
#include "reader/engine/commands/UiBridge.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

int uiStartTimer(int periodMs, void (*callback)())
{
    return frontEnd().startEngineTimer(periodMs, callback);
}

int uiKillTimer(int timerId)
{
    frontEnd().stopEngineTimer(timerId);
    return 1;
}

// The text is converted to Unicode before it is cut, so the limit counts UTF-16 units and not
// Shift_JIS bytes: a two-byte character uses up one of the 20.
void copyToClipboard(const char* sjisText)
{
    if (!sjisText)
        return;
    frontEnd().setClipboardText(sjisToString(sjisText).left(kClipboardCharLimit));
}

void touchToLayout(PagePoint& point, int layoutMode)
{
    point = pressPointInLayout(point, layoutMode, engine().viewWidth, engine().viewHeight);
}

void touchToLayout(PagePoint& point)
{
    // Without settings the point is taken as layout mode 0 and so stays as it is.
    touchToLayout(point, engine().theSettings ? engine().theSettings->layoutMode : 0);
}

void paintRequest(int first, int second)
{
    // The region is stored before the checks, so a request that ends without a redraw still leaves
    // its values for the next page drawing.
    engine().paintRegionFirst = first;
    engine().paintRegionSecond = second;
    if (!engine().theViewState || engine().theViewState->noRedraw || engine().bookLoadError)
        return;
    redrawPage(0);
}
