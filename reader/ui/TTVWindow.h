// The viewer's one main window. It owns the book list and the viewer frame and shows one of them
// with its menu bar (the book-list bar with the list, the plain-text or structured-book bar with
// a book), takes documents handed over by the platform, follows cards coming and going
// ("QPE/Card" "mtabChanged()"), switches the frame to and from full screen, and at its end writes
// the hidden-title list and the settings, once. Reached everywhere through `mainWindow`.
// GUI thread only.
#pragma once

#include "reader/ui/library/BookFileOperations.h"
#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/ViewFrame.h"

#include <QMainWindow>
#include <QSize>
#include <QString>

class QMenuBar;
class QStackedWidget;
class ListMenuBar;
class tlfmenubar;
class txtmenubar;
class ViewerMenuBar;

namespace platform {
class MessageChannel;
}

inline constexpr char kTooLongPathMessage[] = "ファイル名が長すぎます";
inline constexpr char kUnsupportedScreenMessage[] = "この機種では実行できません";
inline constexpr char kListCaption[] = "ルーメンリスト";
inline constexpr char kWaitMessage[] = "お待ちください...";

// The screens the viewer can run on: at least 480 x 640 upright or 640 x 480 turned.
bool screenSupported(QSize screen);

class TTVWindow : public QMainWindow, public ViewerHost, public BookListHost {
    Q_OBJECT
public:
    explicit TTVWindow(QWidget* parent = nullptr);
    ~TTVWindow() override;

    ListMenuBar* listMenuBar = nullptr;
    txtmenubar* textMenuBar = nullptr;
    tlfmenubar* structuredMenuBar = nullptr;
    Listbook* bookList = nullptr;
    ViewFrame* frame = nullptr;
    // Full screen is switched on when the next book opens from the list.
    bool fullScreenPending = false;
    // The book 後で貼込 set aside until 貼込 (pendingPath, pendingName, pendingTitle).
    PendingMove pendingBook;

    // The start-up step when no book was handed over: screen check, then the recorded book or
    // folder, or the internal book folder. False when the program must end (unsupported screen
    // or an engine that did not start); the caller then exits with status 0.
    bool startUp();
    // Moves the settings' full-screen word into fullScreenPending (before the first book opens).
    void takeFullScreenFromSettings();

    // List mode: the book list and its bar; book mode: the frame and the open book's bar.
    void switchMenuBar(bool listMode) override;
    // The open book's bar; null in list mode.
    ViewerMenuBar* viewerMenuBar() const;
    tlfmenubar* structuredBar() const override { return structuredMenuBar; }
    void setFullScreen(bool on) override;
    void enterFullScreen();
    void leaveFullScreen();

    // Book library (see BookLibrary).
    void refreshList() override;
    bool canGoUp() const { return library_.canGoUp(); }
    bool isStorageRootSelected() const;
    int findHiddenTitle(const QString& path) const { return library_.findHiddenTitle(path); }
    BookLibrary& library() override { return library_; }
    const BookLibrary& library() const { return library_; }

    // Writes the hidden-title list, closes the open book and saves the settings: once, however
    // the program ends.
    void shutdown();
    bool isShutDown() const { return shutDown_; }
    // The program ends before it began (unsupported screen, engine not started): nothing that
    // changed needs writing, and nothing is written.
    void abandon() { shutDown_ = true; }

public slots:
    void setDocument(const QString& path);
    void pcmciaMessage(const QString& message, const QByteArray& data);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // ViewerHost
    bool isFullScreen() const override;
    bool isFullScreenPending() const override { return fullScreenPending; }
    void setFullScreenPending(bool pending) override { fullScreenPending = pending; }
    bool isWindowStateChanging() const override { return false; }
    void showBookList(const QString& folder, const QString& bookToSelect) override;
    void setCurrentFolder(const QString& folder) override { library_.currentFolder = folder; }
    void setStatusText(const QString& text) override;
    int currentListIndex() const override;
    void closeViewer() override;
    // BookListHost
    bool openInViewer(const QString& path) override;
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void restorePendingFullScreen() override;
    void openStorageChoice() override;
    void goUpFolder() override;
    void closeProgram() override { closeViewer(); }
    PendingMove* pendingMove() override { return &pendingBook; }

    void showPage(QWidget* page);
    void recordListedFolder();
    // Follows a card that came or went: the open book or the list.
    void cardsChanged();

    BookLibrary library_;
    QStackedWidget* pages_ = nullptr;
    platform::MessageChannel* cardChannel_ = nullptr;
    bool shutDown_ = false;
    // The hidden-title list is read at the start and written at the end (not in a home folder
    // too long for the settings file).
    bool hiddenTitlesStored_ = true;
    bool closeDeferred_ = false; // a close asked for while the engine waited, carried out after
    // The last book handed over while the engine waited, opened after.
    bool isDocumentDeferred_ = false;
    QString deferredDocument_;
    // Card changes: one handled now, another come meanwhile, one waiting for the engine.
    bool isHandlingCardChange_ = false;
    bool isCardChangedAgain_ = false;
    bool isCardChangeDeferred_ = false;
};

extern TTVWindow* mainWindow;
