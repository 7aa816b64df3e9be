// Marks a modal dialog as open for as long as the scope lives: sets the given state's dialog-open
// flag and gives it back its earlier value at the end, so that a box shown over another dialog
// leaves the outer dialog's mark standing. Does nothing without a state. Qt thread only.
#pragma once

#include "player/core/UiState.h"

class DialogOpenScope {
public:
    explicit DialogOpenScope(UiState* state)
        : state_(state)
        , wasOpen_(state_ && state_->isDialogOpen)
    {
        if (state_)
            state_->isDialogOpen = true;
    }
    ~DialogOpenScope()
    {
        if (state_)
            state_->isDialogOpen = wasOpen_;
    }
    DialogOpenScope(const DialogOpenScope&) = delete;
    DialogOpenScope& operator=(const DialogOpenScope&) = delete;

private:
    UiState* state_;
    bool wasOpen_;
};
