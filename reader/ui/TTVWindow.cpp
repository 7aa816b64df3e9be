// The main window: modes, full screen, documents, cards, start-up and the end of the program.
#include "reader/ui/TTVWindow.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/EngineWaits.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/ReaderLog.h"
#include "reader/ui/menus/ListMenuBar.h"
#include "reader/ui/menus/tlfmenubar.h"
#include "reader/ui/menus/txtmenubar.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/widgets/BusyDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/LocalFiles.h"
#include "platform/MessageChannel.h"
#include "platform/MountWatcher.h"
#include "platform/ScreenInfo.h"
#include "platform/Storage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStackedWidget>

#include <cstring>
#include <utility>

TTVWindow* mainWindow = nullptr;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray recordedBookPath()
{
    if (!viewerSettings())
        return {};
    return QByteArray(viewerSettings()->bookPath,
        static_cast<int>(::strnlen(viewerSettings()->bookPath, sizeof viewerSettings()->bookPath)));
}

// Stores a local path in the settings' current-book field; a path that does not fit is not
// recorded at all, rather than recorded cut (the next start then shows the book folder).
void recordBookPath(const QByteArray& local)
{
    if (!setBookPath(local))
        qCWarning(lcReader, "not remembered for the next start, its path is too long (%d bytes): %s",
            static_cast<int>(local.size()), local.constData());
}

// Whether the book or folder the settings name is opened at the start. What a damaged settings
// file names may be anything (random bytes give a path): only a record that was read whole, with
// bytes after it, names one, and then only one that is there, so that the notice of the damaged
// file is the one box the start shows.
bool isResumable(const QByteArray& recorded)
{
    switch (settingsFileState()) {
    case SettingsFileState::Whole:
        return true;
    case SettingsFileState::RecordWhole: {
        const QFileInfo target(platform::decodeFileName(recorded));
        return recorded.endsWith('/') ? target.isDir() : target.isFile();
    }
    case SettingsFileState::Damaged:
        break;
    }
    return false;
}

} // namespace

bool screenSupported(QSize screen)
{
    return (screen.width() >= 480 && screen.height() >= 640)
        || (screen.width() >= 640 && screen.height() >= 480);
}

TTVWindow::TTVWindow(QWidget* parent)
    : QMainWindow(parent)
{
    mainWindow = this;
    setViewerHost(this);
    resize(240, 320);
    pages_ = new QStackedWidget(this);
    frame = new ViewFrame(this);
    frame->hide();
    bookList = new Listbook(this, this);
    bookList->hide();
    pages_->addWidget(bookList);
    pages_->addWidget(frame);
    setCentralWidget(pages_);

    cardChannel_ = new platform::MessageChannel(QLatin1String(platform::kCardChannel), this);
    connect(cardChannel_, &platform::MessageChannel::received, this, &TTVWindow::pcmciaMessage);
    library_.showHiddenTitles = false;
    // In a home folder too long to name the settings file in, the start has told the user that the
    // program runs on its defaults and reads and writes no settings: the hidden-title list beside
    // them is neither read nor written (its failed write would tell the user the same again).
    hiddenTitlesStored_ = !settingsFilePath().isEmpty();
    if (hiddenTitlesStored_) {
        // A save of the list cut short leaves its temporary file beside it.
        const QFileInfo hiddenTitles(BookLibrary::hiddenTitlePath());
        platform::removeInterruptedSaves(
            hiddenTitles.path(), QRegularExpression::escape(hiddenTitles.fileName()));
        library_.hiddenTitles.read(BookLibrary::hiddenTitlePath());
        // A list of another version, or one that cannot be read, is kept as it is (and not
        // written).
        if (library_.hiddenTitles.isFileKept())
            qCWarning(lcReader, "the hidden-title list cannot be read; it is kept as it is");
    }
    bookList->applyListFont();
}

TTVWindow::~TTVWindow()
{
    shutdown();
    setViewerHost(nullptr);
    // In full screen the frame is a window of its own: it goes first, while this window, which
    // it asks about its state, still exists.
    delete frame;
    frame = nullptr;
    if (mainWindow == this)
        mainWindow = nullptr;
}

void TTVWindow::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    // A write that failed has kept the old file; the user is told. (The settings tell their own
    // failure.)
    if (hiddenTitlesStored_ && !library_.hiddenTitles.write(BookLibrary::hiddenTitlePath())) {
        qCWarning(lcReader, "the hidden-title list was not written");
        showWarning(eucToString(kEucSettingsWriteFailed));
    }
    // Closing the book saves the settings with its position; with no book they are saved here.
    if (frame && frame->isDocumentOpen()) {
        frame->closeDocument();
    } else if (frame && frame->engineStarted() && !saveSettings(false, true)) {
        qCWarning(lcReader, "the settings were not written");
    }
}

void TTVWindow::takeFullScreenFromSettings()
{
    if (!viewerSettings())
        return;
    if (viewerSettings()->fullScreen != 0)
        fullScreenPending = true;
    setFullScreenSetting(false);
}

bool TTVWindow::startUp()
{
    if (!frame->engineStarted() || !viewerSettings())
        return false;
    takeFullScreenFromSettings();
    if (!screenSupported(platform::deviceScreenSize())) {
        // The program ends without writing anything, even if it is asked to close meanwhile.
        abandon();
        platform::showWarningMessage(this, QString(), u(kUnsupportedScreenMessage));
        return false;
    }
    const QByteArray recorded = recordedBookPath();
    if (!recorded.isEmpty() && !isResumable(recorded)) {
        qCWarning(lcReader, "the settings file is damaged: its book is not resumed");
    } else if (!recorded.isEmpty()) {
        const QString path = platform::decodeFileName(recorded);
        bookList->pathToSelect = path;
        if (recorded.endsWith('/')) {
            qCDebug(lcReader, "path=%s", recorded.constData());
            switchMenuBar(true);
            library_.currentFolder = path.size() > 1 ? path.left(path.size() - 1) : path;
            refreshList();
        } else {
            qCDebug(lcReader, "open=%s", recorded.constData());
            if (!bookList->openBook(path, -1))
                refreshList();
        }
        return true;
    }
    library_.currentFolder = BookFolders::bookFiles();
    switchMenuBar(true);
    refreshList();
    return true;
}

void TTVWindow::showPage(QWidget* page)
{
    if (page->parent() != pages_)
        return;
    pages_->setCurrentWidget(page);
    page->show();
}

void TTVWindow::switchMenuBar(bool listMode)
{
    if (listMode) {
        frame->hide();
        textMenuBar = nullptr;
        structuredMenuBar = nullptr;
        if (!listMenuBar) {
            listMenuBar = new ListMenuBar(this, bookList, this);
            // The window deletes the bar it replaces.
            setMenuWidget(listMenuBar);
        }
        listMenuBar->show();
        showPage(bookList);
        return;
    }
    bookList->hide();
    listMenuBar = nullptr;
    // The window deletes the bar it replaces.
    if (openBook().kind() == BookKind::Structured) {
        if (!structuredMenuBar) {
            structuredMenuBar = new tlfmenubar(this);
            setMenuWidget(structuredMenuBar);
            textMenuBar = nullptr;
        }
    } else if (!textMenuBar) {
        textMenuBar = new txtmenubar(this);
        setMenuWidget(textMenuBar);
        structuredMenuBar = nullptr;
    }
    if (ViewerMenuBar* bar = viewerMenuBar())
        bar->setVisible(!fullScreenPending);
    if (frame->parent() == pages_)
        showPage(frame);
}

ViewerMenuBar* TTVWindow::viewerMenuBar() const
{
    if (structuredMenuBar)
        return structuredMenuBar;
    return textMenuBar;
}

bool TTVWindow::isFullScreen() const
{
    return fullScreenPending || (frame && frame->isWindow());
}

void TTVWindow::setFullScreen(bool on)
{
    setFullScreenSetting(on);
    if (on) {
        enterFullScreen();
        return;
    }
    if (ViewerMenuBar* bar = viewerMenuBar())
        bar->show();
    leaveFullScreen();
}

void TTVWindow::enterFullScreen()
{
    if (!frame->parent())
        return;
    const QSize screen = platform::deviceScreenSize();
    pages_->removeWidget(frame);
    frame->setParent(nullptr);
    frame->move(0, 0);
    frame->updateGeometry();
    if (screen.isValid() && !screen.isEmpty())
        frame->resize(screen);
    frame->showFullScreen();
    if (screen.isValid() && !screen.isEmpty())
        frame->setMinimumSize(screen);
}

void TTVWindow::leaveFullScreen()
{
    if (frame->parent())
        return;
    frame->hide();
    frame->setMinimumSize(10, 10);
    frame->setParent(pages_);
    pages_->addWidget(frame);
    frame->updateGeometry();
    showPage(frame);
    frame->setFocus();
}

void TTVWindow::restorePendingFullScreen()
{
    if (!fullScreenPending)
        return;
    setFullScreenSetting(false);
    fullScreenPending = false;
    toggleFullScreen();
}

void TTVWindow::recordListedFolder()
{
    QByteArray local = platform::encodeFileName(library_.currentFolder);
    if (!local.endsWith('/'))
        local.append('/');
    recordBookPath(local);
}

void TTVWindow::refreshList()
{
    platform::BusyDialog busy(this, u(kWaitMessage));
    if (listMenuBar)
        listMenuBar->fillStorageCombo();
    library_.prepareCurrentFolder();
    if (listMenuBar) {
        listMenuBar->fillStorageCombo();
        listMenuBar->setUpEnabled(library_.canGoUp());
    }
    library_.list(viewerSettings() ? viewerSettings()->bookListSort : kSortByName);
    if (listMenuBar)
        listMenuBar->setListNotEmpty(library_.rowCount() > 0);
    const int row = library_.rowToSelect(bookList->pathToSelect, recordedBookPath(), resortInProgress);
    bookList->pathToSelect.clear();
    bookList->fill(row);
    bookList->updateSelectedPaths();
    recordListedFolder();
    setWindowTitle(u(kListCaption));
    bookList->setFocus();
}

bool TTVWindow::isStorageRootSelected() const
{
    const int row = bookList->currentRow;
    if (row < 0 || row >= library_.rowCount())
        return false;
    return BookLibrary::isStorageRoot(library_.entries()[static_cast<std::size_t>(row)].path);
}

void TTVWindow::setDocument(const QString& path)
{
    // Opening closes the open book: not under a step of the engine that waits on a box. Of the
    // books handed over meanwhile the last one is opened, once.
    if (engineWaiting()) {
        deferredDocument_ = path;
        if (!isDocumentDeferred_) {
            isDocumentDeferred_ = true;
            whenEngineIdle(this, [this] {
                isDocumentDeferred_ = false;
                setDocument(std::exchange(deferredDocument_, QString()));
            });
        }
        return;
    }
    const QByteArray local = platform::encodeFileName(path);
    if (local.size() > kMaxBookPathBytes) {
        showWarning(u(kTooLongPathMessage));
        return;
    }
    const QString mapped = platform::mapDevicePath(path);
    if (frame->isDocumentOpen() && recordedBookPath() == platform::encodeFileName(mapped))
        return;
    bookList->pathToSelect = mapped;
    if (!bookList->openBook(mapped, -1))
        refreshList();
}

void TTVWindow::pcmciaMessage(const QString& message, const QByteArray&)
{
    if (message != QLatin1String(platform::kMountTableChangedMessage))
        return;
    // Repeats fold into one more pass after the current one: a change that comes while one is
    // handled (a box of it lets the event loop run), or many while the engine waits.
    if (isHandlingCardChange_) {
        isCardChangedAgain_ = true;
        return;
    }
    // The book may be closed below: not under a step of the engine that waits on a box.
    if (engineWaiting()) {
        if (!isCardChangeDeferred_) {
            isCardChangeDeferred_ = true;
            whenEngineIdle(this, [this] {
                isCardChangeDeferred_ = false;
                pcmciaMessage(QLatin1String(platform::kMountTableChangedMessage), QByteArray());
            });
        }
        return;
    }
    isHandlingCardChange_ = true;
    do {
        isCardChangedAgain_ = false;
        cardsChanged();
    } while (isCardChangedAgain_);
    isHandlingCardChange_ = false;
}

void TTVWindow::cardsChanged()
{
    reloadExternalCharFonts();
    if (frame->isDocumentOpen()) {
        // A book on a card that went away cannot be read on: back to the list.
        const QString book = frame->bookPathIfOpen();
        for (int card : { platform::kSdCard, platform::kCfCard }) {
            if (platform::isPathUnder(book, platform::cardRoot(card)) && !platform::isCardAvailable(card)) {
                returnToBookList();
                return;
            }
        }
        frame->closeBookIfGone();
        return;
    }
    if (listMenuBar) {
        const int row = bookList->currentRow;
        if (row >= 0 && row < library_.rowCount())
            bookList->pathToSelect = library_.entries()[static_cast<std::size_t>(row)].path;
        refreshList();
    }
}

void TTVWindow::showBookList(const QString& folder, const QString& bookToSelect)
{
    library_.currentFolder = folder.isEmpty() ? BookFolders::bookFiles() : folder;
    bookList->pathToSelect = bookToSelect;
    switchMenuBar(true);
    refreshList();
}

void TTVWindow::setStatusText(const QString& text)
{
    QString caption = windowTitle();
    const int mark = caption.indexOf(QLatin1String(" | "));
    if (mark >= 0)
        caption.truncate(mark);
    setWindowTitle(text.isEmpty() ? caption : caption + QLatin1String(" | ") + text);
}

int TTVWindow::currentListIndex() const
{
    return bookList->currentRow;
}

void TTVWindow::closeViewer()
{
    if (frame && frame->isWindow())
        frame->hide();
    close();
}

bool TTVWindow::openInViewer(const QString& path)
{
    return frame->openDocument(path);
}

void TTVWindow::openStorageChoice()
{
    if (listMenuBar && listMenuBar->folderCombo->isEnabled())
        listMenuBar->folderCombo->popup();
}

void TTVWindow::goUpFolder()
{
    if (listMenuBar)
        listMenuBar->RootS();
}

void TTVWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    if (frame && frame->isVisible()) {
        event->ignore();
        return;
    }
    closeViewer();
}

void TTVWindow::closeEvent(QCloseEvent* event)
{
    // Asked for while the engine waits on a box of its own (a book that opens or a page that is
    // laid out, with its text half read): closing now would free the book under that step. The
    // box goes, the step returns, and then the window closes.
    if (engineWaiting()) {
        event->ignore();
        endEngineWaits();
        if (!closeDeferred_) {
            closeDeferred_ = true;
            whenEngineIdle(this, [this] {
                closeDeferred_ = false;
                close();
            });
        }
        return;
    }
    event->accept();
    shutdown();
    QCoreApplication::exit(0);
}

bool TTVWindow::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    if (viewerUi().fullScreenSuspended) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::WindowActivate) {
            viewerUi().fullScreenRestoreArmed = 1;
        } else if (event->type() == QEvent::Paint && viewerUi().fullScreenRestoreArmed) {
            viewerUi().fullScreenSuspended = 0;
            viewerUi().fullScreenRestoreArmed = 0;
            // Rebuild the full-screen frame the window system took away.
            if (viewerSettings() && viewerSettings()->fullScreen && frame->isDocumentOpen()) {
                toggleFullScreen();
                toggleFullScreen();
            }
        }
    }
    return result;
}

void TTVWindow::focusOutEvent(QFocusEvent*) { }
