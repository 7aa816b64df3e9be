// The per-thread CCF decoder state and its error status.
#include "reader/codecs/ccf/CcfContext.h"

// Each thread gets its own context on first use; the setter writes only over kCcfStatusNone, so
// the first cause outlasts later, more general failures until cleared.
CcfContext& ccf_context() noexcept
{
    thread_local CcfContext context;
    return context;
}

int ccf_error_status() noexcept
{
    return ccf_context().errorStatus;
}

void ccf_set_error_status(int status) noexcept
{
    if (ccf_context().errorStatus == kCcfStatusNone)
        ccf_context().errorStatus = status;
}

void ccf_clear_error_status() noexcept
{
    ccf_context().errorStatus = kCcfStatusNone;
}
