// The link commands and taps of the structured-book services: "リンクへ", "リンクを戻る" and a
// tap on the page, whose screen point is the pointer event's.
#include "reader/engine/commands/InputHandlers.h"
#include "reader/structured/StructuredServicesImpl.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/links/ReturnStack.h"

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
    return ::hitTestPageObjects(x, y, engineInputEvent.xOrKey, engineInputEvent.y);
}
