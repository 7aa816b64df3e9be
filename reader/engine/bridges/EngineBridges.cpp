// The installed bridges and their quiet defaults.
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"

#include "platform/Memory.h"

#include <cstdio>

namespace {

class QuietFrontEnd final : public FrontEndBridge {
public:
    void showWarning(const QString& text) override { std::fprintf(stderr, "%s\n", qUtf8Printable(text)); }
    int showWarningUnlessSilent(const QString& text, int mode) override
    {
        if (mode != 2)
            showWarning(text);
        return 0;
    }
    void drawLabelText(const char*) override { }
    bool windowStateChanging() override { return false; }
    bool isFullScreen() override { return false; }
    void refreshScrollBar() override { }
    void repaintView() override { }
    void showViewerPopup() override { }
    void toggleFullScreen() override { }
    void leaveFullScreen() override { }
    void returnToBookList() override { }
    void hideViewerWindow() override { }
    bool runDialog(EngineDialog) override { return false; }
    void openInBrowser(const char*) override { }
    void processPendingEvents() override { }
    void setStatusText(const QString&) override { }
    void setClipboardText(const QString&) override { }
    int startEngineTimer(int, void (*)()) override { return 0; }
    void stopEngineTimer(int) override { }
};

class FixedPageFrame final : public PageFrameProvider {
public:
    int recomputePageFrame() override { return 4; }
};

QuietFrontEnd quietFrontEnd;
FrontEndBridge* installedFrontEnd = &quietFrontEnd;
FixedPageFrame fixedPageFrame;
PageFrameProvider* installedPageFrame = &fixedPageFrame;
StructuredServices standInServices;
StructuredServices* installedServices = &standInServices;

} // namespace

FrontEndBridge& frontEnd()
{
    return *installedFrontEnd;
}

void setFrontEndBridge(FrontEndBridge* bridge)
{
    installedFrontEnd = bridge ? bridge : &quietFrontEnd;
}

PageFrameProvider& pageFrame()
{
    return *installedPageFrame;
}

void setPageFrameProvider(PageFrameProvider* provider)
{
    installedPageFrame = provider ? provider : &fixedPageFrame;
}

StructuredServices& structured()
{
    return *installedServices;
}

void setStructuredServices(StructuredServices* services)
{
    installedServices = services ? services : &standInServices;
}

int StructuredServices::ensureFreeMemory(std::int64_t requestBytes, int)
{
    constexpr std::int64_t reserveBytes = 4LL * 1024 * 1024;
    return platform::availableMemoryKb() * 1024 > requestBytes + reserveBytes ? 1 : 0;
}
