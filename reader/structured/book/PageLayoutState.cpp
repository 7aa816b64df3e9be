// The page layout state's lifetime.
#include "reader/structured/book/PageLayoutState.h"

#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/layout/StructuredPaging.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<PageLayoutState> theLayout;

} // namespace

PageLayoutState* pageLayoutState()
{
    return theLayout.get();
}

int createPageLayoutState()
{
    if (theLayout) {
        resetPageLayoutState();
        return 0;
    }
    theLayout.reset(new (std::nothrow) PageLayoutState);
    return theLayout ? 1 : 0;
}

void resetPageLayoutState()
{
    // The laid-out entry points into the tree that a new entry replaces.
    resetPaging();
    resetPageAnimations();
    if (theLayout)
        *theLayout = PageLayoutState {};
}

void destroyPageLayoutState()
{
    resetPaging();
    resetPageAnimations();
    theLayout.reset();
}

void layoutAfterPass() { }
