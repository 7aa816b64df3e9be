// The structured-book viewer menu bar: its entries, the enable rules that follow the open book,
// and book-information mode.
#include "reader/ui/menus/tlfmenubar.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/dialogs/SioriDialog.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include <QPushButton>

// Adds to the shared viewer bar the entries that depend on the open book: links, images, contents
// and book information. Before a top menu opens, menucheck asks openBook and the settings what to
// enable and mark. BookInfo swaps the menus and buttons for a single way back, and leaveBookInfo
// restores them. This pointer is the bar in that mode, or null, and while it is set the enabling
// methods return at once.
tlfmenubar* bookInfoMenuBar = nullptr;

namespace {

// Index into buttons, which must agree with the order of labels in the constructor.
constexpr int kChangeCrossButton = 1;

bool verticalWriting(int entry)
{
    return entry == 0 || entry == 1;
}

bool portraitHolding(int entry)
{
    return entry == 0 || entry == 2;
}

} // namespace

// An entry is disabled when it differs from the current one in something the book fixes, so the
// current entry stays enabled. Layout mode 0 unrotated is entry 0: fixed writing disables 2 and 3,
// fixed holding 1 and 3, and both together leave only 0.
std::array<bool, 4> enabledTateYokoEntries(int layoutMode, bool rotated, bool writingFixed, bool holdingFixed)
{
    std::array<bool, 4> enabled = { true, true, true, true };
    if (layoutMode < 0 || layoutMode > 3)
        return enabled;
    const int current = checkedTateYokoEntry(layoutMode, rotated);
    for (int entry = 0; entry < 4; ++entry) {
        if (writingFixed && verticalWriting(entry) != verticalWriting(current))
            enabled[entry] = false;
        if (holdingFixed && portraitHolding(entry) != portraitHolding(current))
            enabled[entry] = false;
    }
    return enabled;
}

tlfmenubar::tlfmenubar(QWidget* parent)
    : ViewerMenuBar(parent)
{
    const SharedSubmenus shared = buildSharedSubmenus();

    displayMenu = new QMenu(menuText(" 表示"), this);
    objectShow = displayMenu->addAction(menuText(" 画像表示"), this, &tlfmenubar::GoObject);
    displayMenu->addAction(menuText(" 書誌情報"), this, &tlfmenubar::BookInfo);

    // Built here but not placed in the bar; BookInfo adds it when the mode begins.
    backMenu = new QMenu(menuText("移動"), this);
    backMenu->addAction(menuText("戻る"), this, &tlfmenubar::BookInfoExit);

    createTopMenus();
    moveMenu->addAction(menuText(" 閉じる"), this, &tlfmenubar::ReturnList);
    moveMenu->addAction(menuText(" 全画面表示"), this, &tlfmenubar::FullScreen);
    moveMenu->addAction(menuText(" 自動再生"), this, &tlfmenubar::AutoScroll);
    linkGo = moveMenu->addAction(menuText(" リンクへ"), this, &tlfmenubar::GoLink);
    linkBack = moveMenu->addAction(menuText(" リンクを戻る"), this, &tlfmenubar::GoBackLink);
    goBack = moveMenu->addAction(menuText(" １つ戻る"), this, &tlfmenubar::GoBack);
    moveMenu->addAction(menuText(" しおり"), this, &tlfmenubar::Siori);
    addCommand(moveMenu, " 先頭へ", cmdGoTop);
    addCommand(moveMenu, " 最後へ", cmdGoEnd);
    addCommand(moveMenu, " ％指定移動", cmdPercentJump);
    moveMenu->addAction(menuText(" 目次"), this, &tlfmenubar::Mokuji);
    moveMenu->addAction(menuText(" 検索"), this, &tlfmenubar::Kensaku);

    addSharedSettings(settingsMenu, shared);
    addScrollBarEntry(settingsMenu);
    settingsMenu->addMenu(displayMenu);

    // The buttons: full screen, writing direction, font, bookmarks, search, close.
    const char* const labels[] = { "全", "縦横", "字", "栞", "検", "閉" };
    const char* const tips[] = { "全画面表示", "縦書／横書", "文字", "しおり", "検索", "閉じる" };
    addButtons(buttons, labels, tips, 6);
    connect(buttons[0], &QPushButton::clicked, this, &tlfmenubar::FullScreen);
    connect(buttons[kChangeCrossButton], &QPushButton::clicked, this, &tlfmenubar::ChangeCross);
    connect(buttons[2], &QPushButton::clicked, this, &tlfmenubar::FontDlg);
    connect(buttons[3], &QPushButton::clicked, this, &tlfmenubar::Siori);
    connect(buttons[4], &QPushButton::clicked, this, &tlfmenubar::Kensaku);
    connect(buttons[5], &QPushButton::clicked, this, &tlfmenubar::ReturnList);
    finishBar();
    // Comes last because it needs the buttons that addButtons created. menucheck does not repeat
    // it.
    enableChangeCrossButton();
}

// Clears the shared pointer only if it is this bar, so it cannot outlive the bar and another bar's
// mode is left alone.
tlfmenubar::~tlfmenubar()
{
    if (bookInfoMenuBar == this)
        bookInfoMenuBar = nullptr;
}

void tlfmenubar::menucheck()
{
    if (bookInfoMenuBar)
        return;
    enableBackItems();
    enableLinkObjectItems();
    enableTateYoko();
    checkScrollBar();
    checkDict();
    checkYohaku();
    checkMojikan();
    checkGyoukan();
    checkTateYoko();
}

// The base would close the popup and post a layout command; in book-information mode neither
// happens.
void tlfmenubar::ChangeCross()
{
    if (bookInfoMenuBar)
        return;
    ViewerMenuBar::ChangeCross();
}

void tlfmenubar::enableBackItems()
{
    if (bookInfoMenuBar)
        return;
    enableGoBack();
    linkBack->setEnabled(openBook().hasLinkReturn());
}

void tlfmenubar::enableLinkObjectItems()
{
    if (bookInfoMenuBar)
        return;
    linkGo->setEnabled(openBook().hasCurrentLink());
    objectShow->setEnabled(openBook().hasCurrentObject());
}

void tlfmenubar::enableChangeCrossButton()
{
    if (bookInfoMenuBar)
        return;
    buttons[kChangeCrossButton]->setEnabled(!openBook().writingFixed());
}

// For a book of another kind, or without settings, the entries keep the state they had.
void tlfmenubar::enableTateYoko()
{
    const OpenBook& book = openBook();
    if (bookInfoMenuBar || book.kind() != BookKind::Structured || !viewerSettings())
        return;
    const std::array<bool, 4> enabled = enabledTateYokoEntries(viewerSettings()->layoutMode,
        viewState() && viewState()->rotated, book.writingFixed(), book.holdingFixed());
    for (int i = 0; i < 4; ++i)
        tateYoko[i]->setEnabled(enabled[i]);
}

void tlfmenubar::GoLink()
{
    post(cmdFollowLink);
}

void tlfmenubar::GoBackLink()
{
    post(cmdReturnAlongLinks);
}

void tlfmenubar::GoObject()
{
    post(cmdOpenImageView);
}

void tlfmenubar::RubiOff()
{
    post(cmdRubyOff);
}

void tlfmenubar::Rubi1()
{
    post(cmdRubyOn);
}

void tlfmenubar::Rubi2()
{
    post(cmdRubyMode2);
}

void tlfmenubar::Siori()
{
    closeActivePopup();
    execMenuDialog(new SioriDialog(this, "", true), "しおり");
}

void tlfmenubar::Mokuji()
{
    // The engine's contents command records the position it leaves, once, and then shows the
    // book's contents list or opens its contents page. A book with neither has nothing to offer,
    // and the command is not sent.
    if (!openBook().hasContentsList()) {
        // Recorded before openTocEntry changes the place, so the position kept is the one being
        // read.
        pushPositionHistory();
        if (!structured().openTocEntry())
            return;
        // The contents page is open now; sending the command would record that page as the
        // place to go back to and open it a second time.
        return;
    }
    post(cmdContents);
}

void tlfmenubar::BookInfo()
{
    // Set before the command is posted, so whatever runs during it already finds the mode on.
    bookInfoMenuBar = this;
    post(cmdBookInfo);
    removeAction(moveMenu->menuAction());
    for (QPushButton* button : buttons)
        button->hide();
    // Added before the settings menu goes, so the bar has a menu at each step. addMenu returns the
    // menu's own action, kept so that leaveBookInfo can take it out again.
    bookInfoEntry = addMenu(backMenu);
    removeAction(settingsMenu->menuAction());
}

// Only posts the command; the bar itself is restored by leaveBookInfo.
void tlfmenubar::BookInfoExit()
{
    post(cmdLeaveBookInfo);
}

// Has to be called on the bar that ran BookInfo, as the test looks only at whether some bar is in
// the mode. A call outside the mode does nothing.
void tlfmenubar::leaveBookInfo()
{
    if (!bookInfoMenuBar)
        return;
    addMenu(moveMenu);
    addMenu(settingsMenu);
    for (QPushButton* button : buttons)
        button->show();
    if (bookInfoEntry)
        removeAction(bookInfoEntry);
    bookInfoEntry = nullptr;
    show();
    repaint();
    for (QPushButton* button : buttons)
        button->repaint();
    // Cleared last, so the enabling methods still return early during the repaints above.
    bookInfoMenuBar = nullptr;
}
