// The link commands and taps of the structured-book services: "リンクへ", "リンクを戻る" and a
// tap on the page, whose screen point is the pointer event's; and the pen trace of a drag.
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/StructuredServicesImpl.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/links/ReturnStack.h"
#include "reader/structured/trace/PenTrace.h"

#include <algorithm>
#include <cstring>

void StructuredServicesImpl::followCurrentLink()
{
    ::followCurrentLink();
}

void StructuredServicesImpl::popReturnPosition()
{
    ::popReturnPosition();
}

bool StructuredServicesImpl::hitTestPageObjects(int x, int y)
{
    return ::hitTestPageObjects(x, y, engine().engineInputEvent.xOrKey, engine().engineInputEvent.y);
}

void StructuredServicesImpl::updateStructuredSelection(int pressX, int pressY, int x, int y)
{
    extendTrace({ pressX, pressY }, { x, y });
}

std::size_t StructuredServicesImpl::finishStructuredSelection(
    int pressX, int pressY, int x, int y, char* buffer, std::size_t capacity)
{
    if (!setTraceEndPoint({ pressX, pressY }, { x, y }, true) || !buffer || capacity == 0)
        return 0;
    const std::string& text = tracedText();
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}
