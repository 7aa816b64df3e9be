// The front end's side of the engine bridge: popups and their choice, messages, full screen,
// repaints, the notice label, the book folders and the return to the book list.
#include "reader/ui/FrontEndBridgeImpl.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/EngineWaits.h"
#include "reader/ui/ReaderLog.h"
#include "reader/ui/dialogs/FontFamilyList.h"

#include "reader/ui/MyScrollBar.h"
#include "reader/ui/library/PopupList.h"
#include "reader/ui/ViewFrame.h"
#include "reader/ui/menus/tlfmenubar.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/widgets/BusyDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/LocalFiles.h"
#include "platform/MessageChannel.h"
#include "platform/PlatformPaths.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Where the last notice label was drawn, in page-image coordinates: set by drawLabelText, filled
// over by clearMarkedRect. A width of 0 means that no label has been placed yet.
QRect markedRect;

namespace {

// The table of the popup last shown: dispatchPopupChoice reads the row's command from it.
std::vector<PopupRow> currentPopupTable;
// Null until setDialogRunner is called; runDialog answers false meanwhile.
DialogRunner dialogRunner = nullptr;

// The path functions hand out pointers into these three strings, so they must outlive the calls.
// Running initBookPaths again may invalidate pointers given out earlier.
std::string homeFolder;
std::string documentsFolder;
std::string bookFilesFolder;

constexpr char kNoticeFontFamily[] = "lcfont";
constexpr int kNoticeFontPx = 20;

// The window that holds the frame, as parent for message boxes; null before there is a frame.
QWidget* mainWindowWidget()
{
    return viewerUi().viewFrame ? viewerUi().viewFrame->window() : nullptr;
}

// A negative offset in the first entry marks an empty history. With no view state there is nothing
// to go back to either.
bool historyEmpty()
{
    return !viewState() || viewState()->positionHistory[0].offset < 0;
}

} // namespace

// The tables are built on the first call and live until the program ends, so the returned
// reference may be kept.
const std::vector<PopupRow>& popupRows(PopupTable table)
{
    static const std::vector<PopupRow> plainText = {
        { "閉じる", 76 },
        { "全画面表示", 113 },
        { "自動再生", 72 },
        { "１つ戻る", 23 },
        { "先頭へ", 1 },
        { "最後へ", 2 },
        { "％指定移動", 80 },
        { "目次", 24 },
        { "検索", 85 },
        { "文字", 114 },
        { "文字縮小", 115 },
        { "文字拡大", 116 },
    };
    static const std::vector<PopupRow> structuredBook = {
        { "閉じる", 76 },
        { "全画面表示", 113 },
        { "自動再生", 72 },
        { "リンクへ", 94 },
        { "リンクを戻る", 86 },
        { "１つ戻る", 23 },
        { "先頭へ", 1 },
        { "最後へ", 2 },
        { "％指定移動", 80 },
        { "目次", 24 },
        { "検索", 85 },
        { "文字", 114 },
        { "文字縮小", 115 },
        { "文字拡大", 116 },
    };
    // Row order matters in this table and the next: popupRowsFor asks whether a row is disabled by
    // its index, not by its command. Moving a row means changing the engine's side too.
    static const std::vector<PopupRow> imageView = {
        { "戻る", 88 },
        { "縮小表示", 90 },
        { "拡大表示", 89 },
        { "全体表示", 91 },
        { "原寸表示", 92 },
    };
    // The 100％ row uses command 92, the same as the full-size row of the table above.
    static const std::vector<PopupRow> imageZoom = {
        { "戻る", 88 },
        { "300％", 117 },
        { "200％", 118 },
        { "150％", 119 },
        { "100％", 92 },
        { "75％", 121 },
        { "50％", 122 },
        { "全体表示", 91 },
    };
    static const std::vector<PopupRow> bookInfo = {
        { "戻る", 95 },
    };
    switch (table) {
    case PopupTable::PlainText:
        return plainText;
    case PopupTable::Structured:
        return structuredBook;
    case PopupTable::ImageView:
        return imageView;
    case PopupTable::ImageZoom:
        return imageZoom;
    case PopupTable::BookInfo:
        // Leaves the switch for the return below, which also serves a value outside the enum.
        break;
    }
    return bookInfo;
}

// Builds the rows with their enabled state for the present moment. Book information wins over the
// requested kind; a kind that is neither image view nor zoom gets the menu of the open book.
std::vector<OfferedRow> popupRowsFor(int kind)
{
    PopupTable table
        = openBook().kind() == BookKind::Structured ? PopupTable::Structured : PopupTable::PlainText;
    if (viewState() && viewState()->bookInfoMode)
        table = PopupTable::BookInfo;
    else if (kind == kPopupKindImageView)
        table = PopupTable::ImageView;
    else if (kind == kPopupKindImageZoom)
        table = PopupTable::ImageZoom;

    // The table ends at a zero or at its full length, and its sizes are taken to rise. With 16,
    // 20, 24, 0 the limits are 16 and 24, so at size 24 the larger command is off and the smaller
    // one on. An empty table leaves both limits 0 and both commands enabled.
    const std::uint16_t* sizes = fontSizeTable();
    int firstSize = sizes[0];
    int lastSize = 0;
    for (int i = 0; i < kFontSizeTableEntries && sizes[i] != 0; ++i)
        lastSize = sizes[i];
    const int fontSize = viewerSettings() ? viewerSettings()->fontSize : 0;

    std::vector<OfferedRow> rows;
    for (const PopupRow& row : popupRows(table)) {
        OfferedRow offered;
        offered.label = QString::fromUtf8(row.label);
        offered.command = row.command;
        if (table == PopupTable::PlainText || table == PopupTable::Structured) {
            switch (row.command) {
            case cmdGoBack:
                offered.enabled = !historyEmpty();
                break;
            case cmdFontSmaller:
                offered.enabled = firstSize == 0 || fontSize > firstSize;
                break;
            case cmdFontLarger:
                offered.enabled = lastSize == 0 || fontSize < lastSize;
                break;
            default:
                break;
            }
        } else if (table == PopupTable::ImageView) {
            // The row is not in the list yet, so the list's size is this row's index.
            offered.enabled = !structured().imageMenuItemDisabled(static_cast<int>(rows.size()));
        } else if (table == PopupTable::ImageZoom) {
            offered.enabled = !structured().zoomMenuItemDisabled(static_cast<int>(rows.size()));
        }
        rows.push_back(offered);
    }
    return rows;
}

// Works as a toggle: with a popup open, the call closes it and opens no other.
void showViewerPopup(int kind, bool openedByPress)
{
    if (activePopup) {
        closeActivePopup();
        return;
    }
    if (!viewerUi().viewFrame)
        return;
    auto* list = new PopupList(viewerUi().viewFrame, openedByPress);
    activePopup = list;
    list->setCallback(dispatchPopupChoice);
    // The command table is filled in step with the list, so the index that the list reports in its
    // callback finds the right command. The label stays null because dispatchPopupChoice reads the
    // command alone.
    currentPopupTable.clear();
    for (const OfferedRow& row : popupRowsFor(kind)) {
        list->insertItem(row.label, row.enabled);
        currentPopupTable.push_back(PopupRow { nullptr, row.command });
    }
    // A popup opened by the pen appears at the press; one opened by a key or by the engine appears
    // in the corner.
    const QPoint at = openedByPress ? viewerUi().pressPoint : QPoint(0, 0);
    list->popup(at.x(), at.y());
}

// Book information is tested before the image view, in the same order as in popupRowsFor.
int popupMenuKind()
{
    if (!viewState())
        return 0;
    if (viewState()->bookInfoMode)
        return 1;
    if (viewState()->imageViewMode)
        return kPopupKindImageView;
    return 0;
}

// An index outside the table, such as a negative one, runs no command.
void dispatchPopupChoice(int index)
{
    if (index < 0 || index >= static_cast<int>(currentPopupTable.size()))
        return;
    engineCommand(currentPopupTable[static_cast<std::size_t>(index)].command);
}

void closeActivePopup()
{
    PopupList* list = activePopup;
    if (!list)
        return;
    // Cleared before the popup closes, so that code run by the closing finds no active popup and
    // cannot close it a second time.
    activePopup = nullptr;
    list->closePopup();
}

bool noPressAction()
{
    return false;
}

// Replaces an open popup, where showViewerPopup would just close it. The single row goes through
// the same table and callback, so choosing it runs the given command.
void showBackPopup(int command)
{
    closeActivePopup();
    if (!viewerUi().viewFrame)
        return;
    auto* list = new PopupList(viewerUi().viewFrame, false);
    activePopup = list;
    list->setCallback(dispatchPopupChoice);
    currentPopupTable.assign(1, PopupRow { nullptr, command });
    list->insertItem(QStringLiteral("戻る"), true);
    list->popup(0, 0);
}

void showWarning(const QString& text)
{
    platform::showWarningMessage(mainWindowWidget(), QString(), text);
}

// Mode 2 suppresses the box; the result is 0 either way.
int showWarningUnlessSilent(const QString& text, int mode)
{
    if (mode != 2)
        showWarning(text);
    return 0;
}

void showWaitDialog(const QString& text)
{
    platform::flashBusyDialog(mainWindowWidget(), text);
}

void toggleFullScreen()
{
    viewerUi().redrawPending = 1;
    closeActivePopup();
    // The direction comes from the setting, not from the window's present state. Without settings
    // the call turns full screen on.
    const bool on = viewerSettings() && viewerSettings()->fullScreen != 0;
    viewerHost().setFullScreen(!on);
    if (viewerUi().viewFrame) {
        // A press begun before the switch is dropped, so that its release is not taken as a tap on
        // the changed screen.
        viewerUi().viewFrame->cancelPress();
        viewerUi().viewFrame->update();
        // Posted, not sent: the event is handled from the event loop, after the command that asked
        // for the switch has returned.
        QCoreApplication::postEvent(viewerUi().viewFrame, new RedrawEvent);
    }
}

// repaint() paints before it returns, so the page image shows even when the engine does not go
// back to the event loop soon. updateFrame just schedules a paint, and several requests may merge
// into one.
void repaintFrame()
{
    if (viewerUi().viewFrame)
        viewerUi().viewFrame->repaint();
}

void updateFrame()
{
    if (viewerUi().viewFrame)
        viewerUi().viewFrame->update();
}

void processPendingEvents()
{
    // Called in the middle of an engine step: a message (a book handed over, a card change)
    // waits until the step is done, as key input does.
    const platform::MessageChannel::DeliveryHold hold;
    // Marks the time in which events are pumped, so that key handling can tell that an engine step
    // is still under way.
    viewerUi().keyInputBlocked = 1;
    QCoreApplication::processEvents();
    viewerUi().keyInputBlocked = 0;
}

void stopPageRendering()
{
    // Cached page images belong to structured books, whose engine keeps them; a plain-text book
    // has none to trim.
}

void setFullScreenFromSettings()
{
    viewerHost().setFullScreenPending(viewerSettings() && viewerSettings()->fullScreen != 0);
}

bool isFullScreenPending()
{
    return viewerHost().isFullScreenPending();
}

bool isDocumentOpen()
{
    return viewerUi().viewFrame && viewerUi().viewFrame->isDocumentOpen();
}

void hideTopLevel()
{
    viewerHost().closeViewer();
}

// Centres the label, with 10 pixels of width for a byte of text. In a 600 by 800 view, 20 bytes
// give x = (600 - 150) / 2 - 56 = 169, y = 770 / 2 - 40 = 345, width 230 and height 68. A turned
// layout computes with the sides swapped and then swaps the result back: the same view gives x
// 245, y 269, width 68 and height 230.
QRect noticeLabelRect(int viewW, int viewH, int byteCount, bool turnedLayout)
{
    const int wv = turnedLayout ? viewH : viewW;
    const int hv = turnedLayout ? viewW : viewH;
    const int x = (wv - 10 * (byteCount - 5)) / 2 - 56;
    const int y = (hv - 30) / 2 - 40;
    const int width = 10 * byteCount + 30;
    const int height = 68;
    if (turnedLayout)
        return QRect(y, x, height, width);
    return QRect(x, y, width, height);
}

void drawLabelText(const char* eucText)
{
    if (!eucText || !viewerUi().viewFrame)
        return;
    const int layoutMode = viewerSettings() ? viewerSettings()->layoutMode : 0;
    const bool turned = ViewFrame::isTurnedLayout(layoutMode);
    // The length is in EUC bytes, not characters: a two-byte character counts 20 pixels, which
    // fits the 20-pixel font.
    const int n = static_cast<int>(std::strlen(eucText));
    markedRect = noticeLabelRect(engineView().viewWidth, engineView().viewHeight, n, turned);
    QImage& page = viewerUi().viewFrame->pageImage();
    if (page.isNull())
        return;
    // The engine may hold a painter on the page image; draw once it has let go.
    if (currentDrawContext()->isPainterAttached())
        return;
    // A QImage takes one active painter at a time, so the engine's drawing context is ended before
    // a painter is made here.
    currentDrawContext()->end(true);
    QPainter painter(&page);
    painter.fillRect(markedRect, rgbToColor(engineView().currentBackgroundColour));
    QFont font(QString::fromLatin1(kNoticeFontFamily));
    font.setPixelSize(kNoticeFontPx);
    painter.setFont(font);
    painter.setPen(rgbToColor(engineView().currentTextColour));
    const QString text = fromEuc(eucText);
    if (turned) {
        // Drawn a quarter counter-clockwise: upright once the frame turns the page for showing.
        painter.translate(markedRect.x() + 20, markedRect.y() + markedRect.height() - 20);
        painter.rotate(-90);
        // drawText takes the baseline, so adding the ascent puts the top of the text 20 pixels
        // inside the label, in this layout as in the upright one.
        painter.drawText(0, QFontMetrics(font).ascent(), text);
    } else {
        painter.drawText(markedRect.x() + 20, markedRect.y() + 20 + QFontMetrics(font).ascent(), text);
    }
    painter.end();
    viewerUi().viewFrame->update();
}

// Fills the label's area with the background colour. The page content that the label covered does
// not come back by this; that takes a redraw of the page.
void clearMarkedRect()
{
    if (markedRect.width() == 0 || !viewerUi().viewFrame || viewerUi().viewFrame->pageImage().isNull())
        return;
    QPainter painter(&viewerUi().viewFrame->pageImage());
    painter.fillRect(markedRect, rgbToColor(engineView().currentBackgroundColour));
    painter.end();
    viewerUi().viewFrame->update();
}

// Has to run before homePath, documentsPath and bookFilesPath are of use: until then they return
// empty strings. The paths are kept in the local 8-bit encoding.
const char* initBookPaths()
{
    const QString home = platform::homeDir();
    homeFolder = home.toLocal8Bit().toStdString();
    documentsFolder = platform::documentsDir(home).toLocal8Bit().toStdString();
    bookFilesFolder = platform::bookFilesDir(home).toLocal8Bit().toStdString();
    return bookFilesFolder.c_str();
}

const char* homePath()
{
    return homeFolder.c_str();
}

const char* documentsPath()
{
    return documentsFolder.c_str();
}

const char* bookFilesPath()
{
    return bookFilesFolder.c_str();
}

// Hidden files are matched too, but folders are not. The result is true even when a file could not
// be removed or none matched.
bool removeMatchingFiles(const QString& folder, const QString& pattern)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QStringList { pattern }, QDir::Files | QDir::Hidden))
        dir.remove(name);
    return true;
}

void returnToBookList()
{
    closeActivePopup();
    // Without settings there is no path to return to, so the document is closed and the list is
    // not called up.
    if (!viewerSettings()) {
        if (viewerUi().viewFrame)
            viewerUi().viewFrame->closeDocument();
        return;
    }
    // The full path is copied before keepBookFolderOnly cuts it, because the list needs the book
    // as well as its folder. strnlen keeps the read inside the array if the path fills it with no
    // terminator.
    const QString book = platform::decodeFileName(QByteArray(viewerSettings()->bookPath,
        static_cast<int>(strnlen(viewerSettings()->bookPath, sizeof viewerSettings()->bookPath))));
    if (viewerUi().viewFrame)
        viewerUi().viewFrame->closeDocument();
    // The settings remember the book's folder, final '/' included.
    keepBookFolderOnly();
    QString folder = platform::decodeFileName(QByteArray(viewerSettings()->bookPath));
    // "/books/novels/" is passed on as "/books/novels". A path of fewer than two characters, "/"
    // included, is passed on as an empty folder.
    if (folder.size() >= 2 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    else if (folder.size() < 2)
        folder.clear();
    viewerHost().showBookList(folder, book);
    stopPageRendering();
}

void resetListToBookFiles()
{
    viewerHost().setCurrentFolder(QString::fromLocal8Bit(bookFilesPath()));
}

// Takes the first candidate that is installed and returns what selectFamilyWithSize answers for
// it; 0 means that none is installed. An empty list, or one with just the default family, sets
// that family without looking at the installed fonts or the size, and returns 1.
int selectInstalledFontFamily(const char* sjisNames, int size)
{
    const QStringList candidates = fontFamilyCandidates(sjisNames);
    if (candidates.isEmpty() || candidates == QStringList { QString::fromLatin1(kDefaultFontFamily) }) {
        setFontFamily(QString::fromLatin1(kDefaultFontFamily));
        return 1;
    }
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidates) {
        if (installed.contains(family))
            return selectFamilyWithSize(family, size);
    }
    return 0;
}

// Tries the press as a link first and then as a picture to enlarge. True means that one of them
// took the press, and linkFollowed tells which: it is set to true for a link and stays false for a
// picture.
bool followLinkAtPress(bool* linkFollowed)
{
    if (linkFollowed)
        *linkFollowed = false;
    if (!openBook().hasLinks() || !viewState() || viewState()->imageViewMode)
        return false;
    ViewFrame* frame = viewerUi().viewFrame;
    if (!frame)
        return false;
    const int mode = viewerSettings() ? viewerSettings()->layoutMode : 0;
    const QPoint onPage = ViewFrame::frameToPage(viewerUi().pressPoint, frame->pageImage().size(), mode);
    // Spans are hit-tested in the layout frame, as a tap is: the page point turned by the mode.
    PagePoint inLayout;
    // Layout points are 16 bits wide, so the values are limited before the cast: 40000 becomes
    // 32767, where the cast alone would make it -25536. A negative value, from a press beside the
    // page, becomes 0.
    inLayout.x = static_cast<std::int16_t>(std::clamp(onPage.x(), 0, 0x7FFF));
    inLayout.y = static_cast<std::int16_t>(std::clamp(onPage.y(), 0, 0x7FFF));
    touchToLayout(inLayout, mode);
    if (structured().hitTestPageObjects(inLayout.x, inLayout.y)) {
        if (linkFollowed)
            *linkFollowed = true;
        return true;
    }
    // The image view works in page-image coordinates, so it gets the point from before
    // touchToLayout.
    return structured().openImageViewAtPointer(onPage.x(), onPage.y());
}

void openInBrowser(const QString& target)
{
    if (target.isEmpty())
        return;
    // fromUserInput accepts an address typed without its scheme and completes it.
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

// The bridge object.

// The engine's boxes, dialogs and pumped events are waits inside one of its steps (EngineWaits.h).
// Once the program is closing they are no longer shown: the step returns, then the close runs.
void FrontEndBridgeImpl::showWarning(const QString& text)
{
    if (engineWaitsEnding()) {
        qCWarning(lcReader, "not shown while closing: %s", qUtf8Printable(text));
        return;
    }
    // The guard is a named local, so the wait lasts until the box has closed. The leading `::`
    // below picks the free function; the bare name would call this method again.
    EngineWait wait;
    ::showWarning(text);
}

int FrontEndBridgeImpl::showWarningUnlessSilent(const QString& text, int mode)
{
    if (engineWaitsEnding()) {
        qCWarning(lcReader, "not shown while closing: %s", qUtf8Printable(text));
        // The same value that the shown box would have returned, so the engine goes on as usual.
        return 0;
    }
    EngineWait wait;
    return ::showWarningUnlessSilent(text, mode);
}

void FrontEndBridgeImpl::drawLabelText(const char* eucText)
{
    ::drawLabelText(eucText);
}

bool FrontEndBridgeImpl::windowStateChanging()
{
    return viewerHost().isWindowStateChanging();
}

bool FrontEndBridgeImpl::isFullScreen()
{
    return viewerHost().isFullScreen();
}

void FrontEndBridgeImpl::refreshScrollBar()
{
    // A change of layout mode may turn the page: the geometry is then computed again for the
    // page image's new size (which calls back here once more, in step).
    if (viewerUi().viewFrame && viewerUi().viewFrame->followLayoutMode()) {
        recomputeLayoutMetrics();
        return;
    }
    if (!viewScrollBar)
        return;
    // The bar belongs to a book on show; geometry changes without one leave it hidden.
    if (!isDocumentOpen()) {
        viewScrollBar->hide();
        return;
    }
    viewScrollBar->refresh();
    // Set after refresh(), and just when a book is shown and its page total is known; otherwise
    // the bar stays as refresh() left it.
    if (openBook().showsBook() && engineView().pageIndicatorTotal > 0)
        viewScrollBar->setPosition(engineView().pageIndicatorPosition);
}

void FrontEndBridgeImpl::repaintView()
{
    // A paint only shows the page image: after a change of geometry (the scroll bar shown or
    // hidden, fonts unloaded) the page is laid out and drawn again, which the frame then shows.
    if (viewerUi().viewFrame && viewerUi().viewFrame->isDocumentOpen())
        redrawPage(0);
    else
        repaintFrame();
}

void FrontEndBridgeImpl::showViewerPopup()
{
    ::showViewerPopup(popupMenuKind(), false);
}

void FrontEndBridgeImpl::toggleFullScreen()
{
    ::toggleFullScreen();
}

void FrontEndBridgeImpl::leaveFullScreen()
{
    viewerHost().setFullScreenPending(true);
    viewerHost().setFullScreen(false);
}

void FrontEndBridgeImpl::returnToBookList()
{
    ::returnToBookList();
}

void FrontEndBridgeImpl::hideViewerWindow()
{
    hideTopLevel();
}

bool FrontEndBridgeImpl::runDialog(EngineDialog dialog)
{
    // The engine gets false, without a dialog, when no runner is set or the waits are being ended.
    if (!dialogRunner || engineWaitsEnding())
        return false;
    EngineWait wait;
    return dialogRunner(dialog);
}

void FrontEndBridgeImpl::openInBrowser(const char* sjisWord)
{
    // The word arrives in Shift-JIS and is decoded here. A null is ignored, and the free function
    // ignores a word that decodes to nothing.
    if (sjisWord)
        ::openInBrowser(sjisToString(sjisWord));
}

void FrontEndBridgeImpl::processPendingEvents()
{
    // Pumped events may ask to close the book or open another; while this guard lives,
    // whenEngineIdle queues such requests instead of running them inside the step.
    EngineWait wait;
    ::processPendingEvents();
}

void FrontEndBridgeImpl::setStatusText(const QString& text)
{
    viewerHost().setStatusText(text);
}

void FrontEndBridgeImpl::setClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(text);
}

int FrontEndBridgeImpl::startEngineTimer(int periodMs, void (*callback)())
{
    // Without a frame no timer is started and the id is 0.
    return viewerUi().viewFrame ? viewerUi().viewFrame->startEngineTimer(periodMs, callback) : 0;
}

void FrontEndBridgeImpl::stopEngineTimer(int timerId)
{
    if (viewerUi().viewFrame)
        viewerUi().viewFrame->stopEngineTimer(timerId);
}

void FrontEndBridgeImpl::updateButtonState()
{
    if (tlfmenubar* bar = viewerHost().structuredBar())
        bar->enableChangeCrossButton();
}

void FrontEndBridgeImpl::leaveBookInfo()
{
    if (bookInfoMenuBar)
        bookInfoMenuBar->leaveBookInfo();
}

void FrontEndBridgeImpl::showScrollBar()
{
    if (viewScrollBar)
        viewScrollBar->show();
}

void FrontEndBridgeImpl::hideScrollBar()
{
    if (viewScrollBar)
        viewScrollBar->hide();
}

// The caller names the kind here, where the method showViewerPopup works it out from the view's
// mode.
void FrontEndBridgeImpl::showQuickPopup(int kind, int /*argument*/)
{
    ::showViewerPopup(kind, false);
}

FrontEndBridgeImpl& frontEndBridgeImpl()
{
    // Built on the first call and shared by the callers after it, so they must not delete it.
    static FrontEndBridgeImpl bridge;
    return bridge;
}

// A null runner is allowed and switches the engine's dialogs off again.
void setDialogRunner(DialogRunner runner)
{
    dialogRunner = runner;
}
