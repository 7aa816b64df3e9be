// The plain-text viewer menu bar: its entries, and the checks only it has.
#include "reader/ui/menus/txtmenubar.h"

#include "reader/engine/EngineView.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/state/EngineState.h"

#include <QPushButton>

// Assembles the plain-text bar from the helpers of ViewerMenuBar and adds what only it has: the
// bookmark jumps, the ruby display and the line-feed switch. An entry hands its command code to
// addCommand, and an optional callback redraws the entry's own mark afterwards. menucheck sets
// marks and enabled entries from viewerSettings and viewState, either of which may be null. In the
// constructor createTopMenus has to run before moveMenu and settingsMenu are filled, and finishBar
// ends the sequence.
txtmenubar::txtmenubar(QWidget* parent)
    : ViewerMenuBar(parent)
{
    const SharedSubmenus shared = buildSharedSubmenus();

    auto* bookmarkMenu = new QMenu(menuText(" しおり"), this);
    // jumps follows the order of jumpSlots in the book entry, automatic 1 and 2 and then bookmark
    // 1 and 2, because enableJumpItems uses one index for both.
    jumps[0] = addCommand(bookmarkMenu, " 自動１へ", cmdGotoAutoBookmark1);
    jumps[1] = addCommand(bookmarkMenu, " 自動２へ", cmdGotoAutoBookmark2);
    jumps[2] = addCommand(bookmarkMenu, " しおり１へ", cmdGotoBookmark1);
    jumps[3] = addCommand(bookmarkMenu, " しおり２へ", cmdGotoBookmark2);
    bookmarkMenu->addSeparator();
    addCommand(bookmarkMenu, " しおり１へ保存", cmdStoreBookmark1);
    addCommand(bookmarkMenu, " しおり２へ保存", cmdStoreBookmark2);

    createTopMenus();
    moveMenu->addAction(menuText(" 閉じる"), this, &txtmenubar::ReturnList);
    moveMenu->addAction(menuText(" 全画面表示"), this, &txtmenubar::FullScreen);
    moveMenu->addAction(menuText(" 自動再生"), this, &txtmenubar::AutoScroll);
    goBack = moveMenu->addAction(menuText(" １つ戻る"), this, &txtmenubar::GoBack);
    moveMenu->addMenu(bookmarkMenu);
    addCommand(moveMenu, " 先頭へ", cmdGoTop);
    addCommand(moveMenu, " 最後へ", cmdGoEnd);
    addCommand(moveMenu, " ％指定移動", cmdPercentJump);
    // The contents of a plain-text book need no dialog: the engine goes to the top, and a title
    // traced there is looked for.
    addCommand(moveMenu, " 目次", cmdContents);
    moveMenu->addAction(menuText(" 検索"), this, &txtmenubar::Kensaku);

    auto* rubyMenu = new QMenu(menuText(" ルビ表示"), this);
    // The index is the rubyMode value that checkRubi looks for. Qt flips a checkable action before
    // it emits triggered, so picking the marked entry again would clear its mark without the
    // callback.
    ruby[0] = addCommand(rubyMenu, " オフ", cmdRubyOff, [this] { checkRubi(); });
    ruby[1] = addCommand(rubyMenu, " 《ルビ》", cmdRubyOn, [this] { checkRubi(); });
    ruby[2] = addCommand(rubyMenu, " （ルビ）", cmdRubyMode2, [this] { checkRubi(); });
    for (QAction* action : ruby)
        action->setCheckable(true);

    addSharedSettings(settingsMenu, shared);
    settingsMenu->addMenu(rubyMenu);
    lineFeed = addCommand(settingsMenu, " 改行調整", cmdToggleLineFeed, [this] { checkKaigyou(); });
    lineFeed->setCheckable(true);
    addScrollBarEntry(settingsMenu);

    // The buttons: full screen, writing direction, font, search, close.
    const char* const labels[] = { "全", "縦横", "字", "検", "閉" };
    const char* const tips[] = { "全画面表示", "縦書／横書", "文字", "検索", "閉じる" };
    // The count covers buttons, labels and tips alike, so one more button means extending all
    // three arrays.
    addButtons(buttons, labels, tips, 5);
    connect(buttons[0], &QPushButton::clicked, this, &txtmenubar::FullScreen);
    connect(buttons[1], &QPushButton::clicked, this, &txtmenubar::ChangeCross);
    connect(buttons[2], &QPushButton::clicked, this, &txtmenubar::FontDlg);
    connect(buttons[3], &QPushButton::clicked, this, &txtmenubar::Kensaku);
    connect(buttons[4], &QPushButton::clicked, this, &txtmenubar::ReturnList);
    finishBar();
}

txtmenubar::~txtmenubar() = default;

void txtmenubar::menucheck()
{
    enableJumpItems();
    enableGoBack();
    checkKaigyou();
    checkScrollBar();
    checkRubi();
    checkDict();
    checkYohaku();
    checkMojikan();
    checkGyoukan();
    checkTateYoko();
}

// An offset of -1 marks an empty slot: with offsets 120, -1, -1 and 40 only the first and last
// entries can be chosen. Without a book entry all four are disabled.
void txtmenubar::enableJumpItems()
{
    const RecentBookEntry* entry = viewState() ? viewState()->currentBookEntry : nullptr;
    for (int n = 0; n < 4; ++n)
        jumps[n]->setEnabled(entry && entry->jumpSlots[n].offset != -1);
}

void txtmenubar::checkKaigyou()
{
    lineFeed->setChecked(viewerSettings() && viewerSettings()->lineFeedMode != 0);
}

// Exactly one entry ends up marked: mode 5 is read as 0 and marks オフ, as missing settings do.
void txtmenubar::checkRubi()
{
    const int mode = viewerSettings() ? viewerSettings()->rubyMode : 0;
    const int index = (mode >= 0 && mode <= 2) ? mode : 0;
    for (int i = 0; i < 3; ++i)
        ruby[i]->setChecked(i == index);
}
