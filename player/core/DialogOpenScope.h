// Marks a modal dialog as open for as long as the scope lives: sets GlobalObj's dialog-open flag
// and gives it back its earlier value at the end, so that a box shown over another dialog leaves
// the outer dialog's mark standing. Does nothing while there is no GlobalObj. Qt thread only.
#pragma once

#include "player/core/GlobalObj.h"

class DialogOpenScope {
public:
    DialogOpenScope()
        : global_(gGlobal)
        , wasOpen_(global_ && global_->isDialogOpen)
    {
        if (global_)
            global_->isDialogOpen = true;
    }
    ~DialogOpenScope()
    {
        if (global_)
            global_->isDialogOpen = wasOpen_;
    }
    DialogOpenScope(const DialogOpenScope&) = delete;
    DialogOpenScope& operator=(const DialogOpenScope&) = delete;

private:
    GlobalObj* global_;
    bool wasOpen_;
};
