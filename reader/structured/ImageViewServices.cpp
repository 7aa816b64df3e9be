// The enlarged-image view as the reading engine and the front end reach it: commands 87 and 88,
// keys and pointer events while it is shown, opening from a long press, and the popups' greyed
// rows.
#include "reader/structured/StructuredServicesImpl.h"
#include "reader/structured/zoom/ImageMenuChecks.h"
#include "reader/structured/zoom/ImageView.h"

void StructuredServicesImpl::closeImageView()
{
    ::closeImageView();
}

void StructuredServicesImpl::openImageViewForCurrentObject()
{
    ::openImageViewForCurrentObject();
}

bool StructuredServicesImpl::openImageViewAtPointer(int x, int y)
{
    return ::openImageViewAtPointer(x, y);
}

bool StructuredServicesImpl::screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen) const
{
    return ::screenBeforeImageView(scrollBar, fullScreen);
}

void StructuredServicesImpl::imageViewKeyEvent(int key)
{
    ::imageViewKeyEvent(key);
}

void StructuredServicesImpl::imageViewPointerEvent(int eventCode, int x, int y)
{
    ::imageViewPointerEvent(eventCode, x, y);
}

bool StructuredServicesImpl::imageMenuItemDisabled(int item)
{
    return ::imageMenuItemDisabled(item);
}

bool StructuredServicesImpl::zoomMenuItemDisabled(int item)
{
    return ::zoomMenuItemDisabled(item);
}
