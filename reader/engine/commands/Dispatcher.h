// The command dispatcher: every action of the viewer (menus, popups, the scroll bar, key and
// touch assignments) reaches the engine as a ViewerCommand and ends here. The dispatcher changes
// the settings or the view state and redraws; codes it does not handle itself go to the
// structured-book engine while a structured book is open and are ignored otherwise.
// GUI thread only.
#pragma once

#include <cstdint>

// The codes stored in the key and touch assignments of the settings: keep their values.
enum ViewerCommand : int {
    cmdNone = 0,
    cmdGoTop = 1,
    cmdGoEnd = 2,
    cmdPageBack = 3,
    cmdPageForward = 4,
    cmdLineForward = 5,
    cmdLineBack = 6,
    cmdClose = 7,
    cmdToggleLineFeed = 8,
    cmdCycleFontSize = 9,
    cmdCycleLineSpacing = 10,
    cmdCycleCharSpacing = 11,
    cmdToggleBold = 12,
    cmdCycleLayoutMode = 13, // modes 0..2 only
    cmdRubyOn = 14,
    cmdPopup = 15,
    cmdStoreBookmark1 = 16,
    cmdGotoAutoBookmark1 = 17,
    cmdGotoAutoBookmark2 = 18,
    cmdGotoBookmark1 = 19,
    cmdGotoBookmark2 = 20,
    cmdGoBack = 23,
    cmdContents = 24,
    cmdLayoutMode0 = 28,
    cmdLayoutMode1 = 29,
    cmdLayoutMode2 = 30,
    cmdLineSpacing0 = 31, // .. 35: level code - 31
    cmdLineSpacing4 = 35,
    cmdCharSpacing0 = 36, // .. 40: level (code - 36) times the image enlargement
    cmdCharSpacing4 = 40,
    cmdMargin0 = 42,
    cmdLayoutMode3 = 43,
    cmdSearchModeSearch = 44, // searchMode 1: a selection becomes a search
    cmdRubyOff = 45,
    cmdRubyMode2 = 46,
    cmdToggleScrollBar = 47,
    cmdLoadPreset1 = 48, // .. 53
    cmdLoadPreset6 = 53,
    cmdSavePreset1 = 54, // .. 59
    cmdSavePreset6 = 59,
    cmdSearchModeCopy = 60, // searchMode 0: a selection goes to the clipboard
    cmdSearchModeBoth = 61, // searchMode 2
    cmdStoreBookmark2 = 62,
    cmdPageBackKeepLine = 63, // linesPerPage - 1 lines
    cmdPageForwardKeepLine = 64,
    cmdHalfPageForward = 65,
    cmdHalfPageBack = 66,
    cmdSearch = 67,
    cmdAutoPlayLines = 72, // kind 0 (kind 2 with a structured book)
    cmdAutoScroll = 75, // kind 1 (kind 2 with a structured book)
    cmdCloseAlt = 76,
    cmdHideWindow = 77,
    cmdMargin1 = 78,
    cmdMargin2 = 79,
    cmdPercentJump = 80,
    cmdChangeOrientation = 81,
    cmdToggleBoldAlt = 82,
    cmdCycleMargin = 83,
    cmdCycleRuby = 84,
    cmdSearchAgain = 85,
    cmdReturnAlongLinks = 86,
    cmdOpenImageView = 87,
    cmdBookInfo = 93, // carried out by the structured-book engine
    cmdFollowLink = 94,
    cmdLeaveBookInfo = 95,
    cmdRegisteredFont1 = 103, // .. 111: registered display font code - 102
    cmdRegisteredFont9 = 111,
    cmdAutoPlayStructured = 112,
    cmdToggleFullScreen = 113,
    cmdFontDialog = 114,
    cmdFontSmaller = 115,
    cmdFontLarger = 116,
    cmdLastViewerCommand = 122,
};

// Carries out one command; `context` is passed on to the structured-book engine and the search.
void dispatchCommand(int code, std::intptr_t context);
// The front end's entry: dispatchCommand(code, 0).
void engineCommand(int code);

// Leaves the book for the book list: full screen off (recorded in the main window), all engine
// timers stopped, then the front end closes the book and lists its folder.
void leaveBookToList();

// The layout mode after command 81, for the open book's fixed aspects: with neither fixed the
// mode cycles 0..3; a fixed writing direction changes the holding (0<->2, 1<->3); a fixed holding
// changes the writing direction (0<->3, 1<->2); with both fixed, the first and then the second.
int orientationAfterChange(int layoutMode, bool writingFixed, bool holdingFixed);
