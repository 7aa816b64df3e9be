// The installed bridges and their quiet defaults.
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/QuietFrontEnd.h"
#include "reader/engine/bridges/StructuredServices.h"

#include "platform/Memory.h"

#include <cstdio>

namespace {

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
