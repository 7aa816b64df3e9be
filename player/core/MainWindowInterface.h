// What the player core asks of the main window. The main window implements it and registers
// itself in GlobalObj::mainWindow. The raised and dialog-open flags live in GlobalObj.
// Qt thread only.
#pragma once

class MainWindowInterface {
public:
    // The flag that makes the close handler ignore a close request caused by Escape.
    virtual void setEscKeyPressed(bool pressed) = 0;
    // Closes the window without deleting it, which ends the program.
    virtual void closeWindow() = 0;
    virtual void updateMenuState() = 0;
    virtual void updateLibraryIcon() = 0;
    virtual void renamePlaylist() = 0;
    virtual void setFocusToCurrentView() = 0;

protected:
    ~MainWindowInterface() = default;
};
