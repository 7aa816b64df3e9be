// The viewer front end's side of the engine bridge: the quick popup and its choice, warning boxes,
// the full-screen switch, the notice label drawn on the page, repaints and event pumping, the
// book folders and the return from a book to the book list. The ViewFrame installs the bridge
// object (FrontEndBridge) when it starts the engine. GUI thread only.
#pragma once

#include "reader/engine/bridges/FrontEndBridge.h"

#include <QRect>
#include <QString>

#include <cstddef>
#include <vector>

// One row of a popup table: label (UTF-8 in the source) and the ViewerCommand it sends.
struct PopupRow {
    const char* label;
    int command;
};

enum class PopupTable {
    PlainText, // 12 rows
    Structured, // 14 rows
    ImageView, // kind 18, 5 rows
    ImageZoom, // kind 19, 8 rows
    BookInfo, // 1 row: "戻る" 95
};
inline constexpr int kPopupKindImageView = 18;
inline constexpr int kPopupKindImageZoom = 19;

const std::vector<PopupRow>& popupRows(PopupTable table);

// A row as offered: label and whether it can be chosen.
struct OfferedRow {
    QString label;
    int command = 0;
    bool enabled = true;
};
// The rows the popup of `kind` offers now (book kind, history, font size, book-information mode).
std::vector<OfferedRow> popupRowsFor(int kind);

// Popups.
void showViewerPopup(int kind, bool openedByPress);
int popupMenuKind();
// Runs the command of row `index` of the popup last shown; an index outside the table does
// nothing.
void dispatchPopupChoice(int index);
void closeActivePopup();
bool noPressAction();
// A popup with the single row "戻る", which sends `command`.
void showBackPopup(int command);

// Messages (modal, over the main window, empty caption).
void showWarning(const QString& text);
int showWarningUnlessSilent(const QString& text, int mode);
void showWaitDialog(const QString& text);

// Full screen and repaint.
void toggleFullScreen();
void repaintFrame();
void updateFrame();
void processPendingEvents();
void stopPageRendering();
void setFullScreenFromSettings();
bool isFullScreenPending();
bool isDocumentOpen();
void hideTopLevel();

// The notice label: its rectangle on the page image for a text of `byteCount` bytes on a view of
// viewW x viewH (x/y and width/height exchanged for the turned layouts).
QRect noticeLabelRect(int viewW, int viewH, int byteCount, bool turnedLayout);
void drawLabelText(const char* eucText);
void clearMarkedRect();
extern QRect markedRect; // width 0 when no label is shown

// Book folders in the local 8-bit encoding, filled once by the viewer frame: the home folder
// (platform::homeDir()), its documents folder and its book folder (platform::documentsDir(),
// platform::bookFilesDir()). They are held as strings, so no home folder is too long for them.
const char* initBookPaths();
const char* homePath();
const char* documentsPath();
const char* bookFilesPath();

// Removes every file of `folder` whose name matches the wildcard `pattern`; true.
bool removeMatchingFiles(const QString& folder, const QString& pattern);

// Back to the book list: closes the popup and the book, keeps the book's folder in bookPath (with
// its final '/'), lists that folder and selects the book.
void returnToBookList();
// The list's folder becomes the internal book folder.
void resetListToBookFiles();

// Selects the first installed family of a Shift_JIS, comma-separated list with `size`; "" and
// "lcfont" select "lcfont". Returns 1 when a family was selected, else 0.
int selectInstalledFontFamily(const char* sjisNames, int size);

// A long press on the page: follows the span or linked object under it (`*linkFollowed` set), else
// opens the picture under it enlarged; false when neither is there.
bool followLinkAtPress(bool* linkFollowed = nullptr);
void openInBrowser(const QString& target);

// The bridge object the engine calls.
class FrontEndBridgeImpl final : public FrontEndBridge {
public:
    void showWarning(const QString& text) override;
    int showWarningUnlessSilent(const QString& text, int mode) override;
    void drawLabelText(const char* eucText) override;
    bool windowStateChanging() override;
    bool isFullScreen() override;
    void refreshScrollBar() override;
    void repaintView() override;
    void showViewerPopup() override;
    void toggleFullScreen() override;
    void leaveFullScreen() override;
    void returnToBookList() override;
    void hideViewerWindow() override;
    bool runDialog(EngineDialog dialog) override;
    void openInBrowser(const char* sjisWord) override;
    void processPendingEvents() override;
    void setStatusText(const QString& text) override;
    void setClipboardText(const QString& text) override;
    int startEngineTimer(int periodMs, void (*callback)()) override;
    void stopEngineTimer(int timerId) override;
    void updateButtonState() override;
    void leaveBookInfo() override;
    void showScrollBar() override;
    void hideScrollBar() override;
    void showQuickPopup(int kind, int argument) override;
};

FrontEndBridgeImpl& frontEndBridgeImpl();

// Dialogs the front end cannot run yet answer "cancelled"; a test may answer them instead.
using DialogRunner = bool (*)(EngineDialog dialog);
void setDialogRunner(DialogRunner runner);
