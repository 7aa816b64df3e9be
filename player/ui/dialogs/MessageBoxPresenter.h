// Shows the player's numbered messages in modal message boxes over their window (the main window
// when the caller names none). Installed by the program for its lifetime; a test or a scripted
// run answers the boxes through the platform's message hook or PLATFORM_MESSAGE_ANSWER.
// Qt thread only.
#pragma once

#include "player/core/DlgError.h"

class GlobalObj;

class MessageBoxPresenter final : public DlgErrorPresenter {
public:
    // Installs itself as DlgError's presenter, with the owner's dialog-open flag; the destructor
    // takes it out again. The owner outlives the presenter.
    explicit MessageBoxPresenter(GlobalObj& global);
    ~MessageBoxPresenter();
    MessageBoxPresenter(const MessageBoxPresenter&) = delete;
    MessageBoxPresenter& operator=(const MessageBoxPresenter&) = delete;

    bool present(const DlgError::Shown& box) override;

    // The window a box goes over: the given parent, else the main window recorded in GlobalObj.
    QWidget* boxParent(QWidget* parent) const;

private:
    GlobalObj& global_;
};
