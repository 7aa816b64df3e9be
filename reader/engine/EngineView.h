// What the front end sees of the engine, and how it changes what it sees. It reads the context,
// the settings and the view state through const views (null while the engine is stopped), and it
// changes them only through the setters below, each of which applies the change the way the
// engine applies its own. Commands go in through the dispatcher (commands/Dispatcher.h) and the
// input handlers. GUI thread only.
#pragma once

#include "reader/engine/state/ReaderEngine.h"

#include <QByteArray>

#include <array>
#include <cstdint>

// ---- Read-only views
const ReaderEngine& engineView();
const ViewerSettings* viewerSettings();
const ViewState* viewState();

// ---- Setters. Each does nothing while the engine is stopped (no settings or view state).
// The page widget's size in pixels.
void setViewSize(int width, int height);
// The book path of the settings: the whole local path; false, with the field left empty, when
// it does not fit the field.
bool setBookPath(const QByteArray& localPath);
// Cuts the settings' book path to its folder, final '/' included (empty without one).
void keepBookFolderOnly();
void setFullScreenSetting(bool on);
// The colour choices (indexes into the colour tables, link underline off) and the colours they
// stand for (0xRRGGBB), which drawing uses from now on.
void setColours(int text, int background, int link, bool linkUnderlineOff, std::uint32_t textRgb,
    std::uint32_t backgroundRgb);
// The commands of the keys, in the key dialog's order: Enter, the four cursor keys (up, down,
// left, right), Escape, Space.
inline constexpr int kKeyCommandCount = 7;
std::array<std::uint16_t, kKeyCommandCount> keyCommands();
void setKeyCommands(const std::array<std::uint16_t, kKeyCommandCount>& commands);
void setTouchCommands(const std::array<std::uint16_t, 8>& commands);
// The image options: each 1 off, 2 on.
void setImageOptions(std::uint16_t enlarge, std::uint16_t fit);
void setFreeBrowsing(bool on);
void setListFontSize(int size);
void setBookListSort(int key);
// Takes the book at the local path out of the recent books (the first entry, or all).
void forgetRecentBook(const QByteArray& localPath, bool firstOnly);
// What a dialog answers the engine: its result, the percent chosen, the search key (Shift_JIS,
// cut to the key's size).
void setDialogResult(int result);
void setDialogPercent(float percent);
void setSearchKey(const char* sjis, int length);
// The auto-play bar starts over (the page moved under it).
void restartAutoPlayBar();
