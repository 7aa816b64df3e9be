// The front end's view of the engine and the setters it changes the engine with.
#include "reader/engine/EngineView.h"

#include "reader/engine/settings/ViewerSettings.h"

#include "platform/PathField.h"

#include <algorithm>
#include <cstring>

// The read views and the setters below work on the same live objects, not on copies, so a change
// made by a setter shows at the next read through a reference or pointer already handed out.
const ReaderEngine& engineView()
{
    return engine();
}

// Points into the work block, which engineStop frees, and engineStart stops a running engine
// first. Fetch it again after either call instead of keeping it.
const ViewerSettings* viewerSettings()
{
    return engine().theSettings;
}

const ViewState* viewState()
{
    return engine().theViewState;
}

void setViewSize(int width, int height)
{
    // The size lives in the context itself, not in the work block, so it is stored even while
    // there are no settings.
    engine().viewWidth = width;
    engine().viewHeight = height;
}

bool setBookPath(const QByteArray& localPath)
{
    ViewerSettings* s = engine().theSettings;
    if (!s)
        return false;
    if (platform::copyPathToField(
            s->bookPath, std::string_view(localPath.constData(), static_cast<std::size_t>(localPath.size()))))
        return true;
    // Clears the whole field, so that neither the previous path nor part of the refused one can be
    // taken for the current book.
    std::memset(s->bookPath, 0, sizeof s->bookPath);
    return false;
}

void keepBookFolderOnly()
{
    ViewerSettings* s = engine().theSettings;
    if (!s)
        return;
    char* path = s->bookPath;
    // strrchr needs a terminated string. The forced 0 also means a slash is found at the last but
    // one byte at the latest, so slash[1] stays inside the field: "/books/a.txt" becomes
    // "/books/".
    path[sizeof s->bookPath - 1] = '\0';
    if (char* slash = std::strrchr(path, '/'))
        slash[1] = '\0';
    else
        path[0] = '\0';
}

void setFullScreenSetting(bool on)
{
    if (engine().theSettings)
        engine().theSettings->fullScreen = on ? 1 : 0;
}

void setColours(int text, int background, int link, bool linkUnderlineOff, std::uint32_t textRgb,
    std::uint32_t backgroundRgb)
{
    ViewerSettings* s = engine().theSettings;
    if (!s)
        return;
    // The indexes go to the settings and the RGB values to the context. Nothing here checks that
    // they match, so the caller must pass the colours that belong to the indexes.
    s->textColour = text;
    s->backgroundColour = background;
    s->linkColour = static_cast<std::uint8_t>(link);
    s->linkUnderlineOff = linkUnderlineOff ? 1 : 0;
    engine().currentTextColour = textRgb;
    engine().currentBackgroundColour = backgroundRgb;
}

namespace {

// The one place that fixes which array index belongs to which key. keyCommands and setKeyCommands
// both go through it, so reading and writing cannot disagree on the order.
std::array<std::uint16_t*, kKeyCommandCount> keyFields(ViewerSettings& s)
{
    return { &s.enterKeyCommand, &s.cursorKeyCommands[0], &s.cursorKeyCommands[1], &s.cursorKeyCommands[2],
        &s.cursorKeyCommands[3], &s.escapeKeyCommand, &s.spaceKeyCommand };
}

} // namespace

std::array<std::uint16_t, kKeyCommandCount> keyCommands()
{
    // Zero-filled first, so a stopped engine yields seven zeros.
    std::array<std::uint16_t, kKeyCommandCount> commands {};
    if (ViewerSettings* s = engine().theSettings) {
        const auto fields = keyFields(*s);
        for (std::size_t i = 0; i < commands.size(); ++i)
            commands[i] = *fields[i];
    }
    return commands;
}

void setKeyCommands(const std::array<std::uint16_t, kKeyCommandCount>& commands)
{
    if (ViewerSettings* s = engine().theSettings) {
        const auto fields = keyFields(*s);
        for (std::size_t i = 0; i < commands.size(); ++i)
            *fields[i] = commands[i];
    }
}

void setTouchCommands(const std::array<std::uint16_t, 8>& commands)
{
    if (ViewerSettings* s = engine().theSettings)
        std::copy(commands.begin(), commands.end(), std::begin(s->touchCommands));
}

void setImageOptions(std::uint16_t enlarge, std::uint16_t fit)
{
    if (ViewerSettings* s = engine().theSettings) {
        s->imageEnlarge = enlarge;
        s->fitMode = fit;
    }
}

void setFreeBrowsing(bool on)
{
    if (engine().theSettings)
        engine().theSettings->freeBrowsing = on ? 1 : 0;
}

void setListFontSize(int size)
{
    if (engine().theSettings)
        engine().theSettings->listFontSize = size;
}

void setBookListSort(int key)
{
    if (engine().theSettings)
        engine().theSettings->bookListSort = key;
}

void forgetRecentBook(const QByteArray& localPath, bool firstOnly)
{
    if (engine().theSettings)
        removeRecentBooks(*engine().theSettings, localPath.constData(),
            static_cast<std::size_t>(localPath.size()), firstOnly);
}

void setDialogResult(int result)
{
    if (engine().theViewState)
        engine().theViewState->dialogResult = result;
}

void setDialogPercent(float percent)
{
    if (engine().theViewState)
        engine().theViewState->dialogPercent = percent;
}

void setSearchKey(const char* sjis, int length)
{
    ViewState* view = engine().theViewState;
    if (!view)
        return;
    // Leaves room for the terminating 0: a negative length gives an empty key, and a length of
    // kSearchKeySize keeps one byte less.
    const int kept = std::clamp(length, 0, kSearchKeySize - 1);
    std::memcpy(view->searchKey, sjis, static_cast<std::size_t>(kept));
    view->searchKey[kept] = '\0';
}

void restartAutoPlayBar()
{
    ViewState* view = engine().theViewState;
    // The bar is left alone unless play is running with a kind other than 0.
    if (view && view->autoPlayRunning && view->autoPlayKind != 0) {
        std::fill(std::begin(view->autoPlayBar), std::end(view->autoPlayBar), std::int16_t { 0 });
        view->autoPlayPhase = 0;
    }
}
