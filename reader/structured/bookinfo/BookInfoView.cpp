// The book-information view over the open book's state: the bibliography replaces the document
// tree while it is shown, and the entry is read again when the view is left.
#include "reader/structured/bookinfo/BookInfoView.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/bookinfo/BookInfoPass.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/layout/StructuredPaging.h"

#include <QString>

#include <utility>

namespace {

// Portrait holding with horizontal writing, or landscape holding with horizontal writing.
constexpr int kPortraitHorizontal = 3;
constexpr int kLandscapeHorizontal = 1;

// Back to the page the view was entered from; the entry is read again (the view replaced its tree).
void returnToSavedPosition(const BookPosition& saved)
{
    resetPaging();
    resetDocumentTree();
    engine().theViewState->bookInfoMode = 0;
    gotoPosition(saved);
}

} // namespace

BookInfoResult showBookInfo()
{
    StructuredBookState* state = bookState();
    if (!state || !engine().theSettings || !engine().theViewState || state->bookInfoEntryName.empty())
        return BookInfoResult::None;
    if (engine().theViewState->bookInfoMode)
        return BookInfoResult::Shown;
    const char* name = state->bookInfoEntryName.c_str();
    const int size = bvfEntrySize(state->containerHandle, name);
    if (size < 1)
        return BookInfoResult::None;

    BookPosition saved;
    currentPosition(saved, false);
    state->savedPosition = saved;
    engine().theViewState->bookInfoMode = 1;
    // The page's flow points into the tree the pass replaces.
    resetPaging();
    if (!parseBookInfo(&state->xmlState, name, static_cast<std::uint32_t>(size))) {
        returnToSavedPosition(saved);
        frontEnd().showWarningUnlessSilent(QStringLiteral("書誌情報を表示できません"), 0);
        return BookInfoResult::Failed;
    }
    if (!textBodyNode()) {
        returnToSavedPosition(saved);
        return BookInfoResult::None;
    }

    ViewerSettings& s = *engine().theSettings;
    state->savedDisplayBytes[0] = static_cast<std::uint8_t>(s.layoutMode);
    state->savedDisplayBytes[1] = static_cast<std::uint8_t>(s.scrollBarShown);
    s.scrollBarShown = 0;
    s.layoutMode = s.layoutMode == 0 || s.layoutMode == 3 ? kPortraitHorizontal : kLandscapeHorizontal;
    recomputeLayoutMetrics();
    showDocumentTreePage();
    return BookInfoResult::Shown;
}

void runBookInfoCommand()
{
    const BookInfoResult result = showBookInfo();
    if (result == BookInfoResult::None)
        frontEnd().showWarningUnlessSilent(QStringLiteral("書誌情報がありません"), 0);
    // The menu bar switched to the view's single back item when the command was chosen.
    if (result != BookInfoResult::Shown)
        frontEnd().leaveBookInfo();
}

void leaveBookInfoView()
{
    StructuredBookState* state = bookState();
    if (!state || !engine().theSettings || !engine().theViewState || !engine().theViewState->bookInfoMode) {
        frontEnd().leaveBookInfo();
        return;
    }
    engine().theSettings->layoutMode = state->savedDisplayBytes[0];
    engine().theSettings->scrollBarShown = state->savedDisplayBytes[1];
    recomputeLayoutMetrics();
    returnToSavedPosition(state->savedPosition);
    // The jump read the entry again but drew only the wait notice: the page comes back here.
    redrawPage(0);
    frontEnd().leaveBookInfo();
}

void endBookInfoViewOnClose()
{
    const StructuredBookState* state = bookState();
    if (!state || !engine().theSettings || !engine().theViewState || !engine().theViewState->bookInfoMode)
        return;
    engine().theSettings->layoutMode = state->savedDisplayBytes[0];
    engine().theSettings->scrollBarShown = state->savedDisplayBytes[1];
    engine().theViewState->bookInfoMode = 0;
    recomputeLayoutMetrics();
    frontEnd().leaveBookInfo();
}

void exchangeBookInfoDisplayValues()
{
    StructuredBookState* state = bookState();
    if (!state || !engine().theSettings || !engine().theViewState || !engine().theViewState->bookInfoMode)
        return;
    ViewerSettings& s = *engine().theSettings;
    const std::uint8_t viewMode = static_cast<std::uint8_t>(s.layoutMode);
    const std::uint8_t viewScrollBar = static_cast<std::uint8_t>(s.scrollBarShown);
    s.layoutMode = state->savedDisplayBytes[0];
    s.scrollBarShown = state->savedDisplayBytes[1];
    state->savedDisplayBytes = { viewMode, viewScrollBar };
}
