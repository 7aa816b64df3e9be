// What the windows show and which modal or screen state they are in: the screen size and scale,
// the view and list modes, the play state as the bus last told it, and the program's flags
// (raised, foreground, full screen, display off, a dialog open). Held by GlobalObj; the list and
// library modes are also stored in the configuration file (PlayerSettings reads and writes them).
// Qt thread only.
#pragma once

#include "player/core/PlayerTypes.h"

#include <QString>

struct UiState {
    // Screen.
    int resolutionScale = 1;
    int screenWidth = 0;
    int screenHeight = 0;

    // View and list state.
    int currentView = 0; // 0 list view, 1 playing view
    int listMode = ListModeFile;
    int libraryMode = LibraryViewLibrary;
    bool isForeground = false;
    int fullscreenFlag = 0;
    int displayOffFlag = 0;
    int playState = PlayStateStopped;
    // Set by the main window while the program is raised (from its first raise to its close);
    // the one raised flag of the program.
    bool isRaised = false;
    bool isMediaChangePending = false;
    // Set while a modal dialog or message box is open (see DialogOpenScope); remote-control
    // messages and handed-over documents are ignored meanwhile. The one such flag of the program.
    bool isDialogOpen = false;
    bool isDelayedLoadPending = true;

    QString unknownText; // shown for an empty artist, album or genre
};
