// The plain-text viewer menu bar: entries, the commands they post, and their checks.
#include "reader/ui/txtmenubar.h"

#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/ReaderApplication.h"

#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/state/EngineState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include <functional>

namespace {

// Builds the two menus and the button strip of the plain-text bar and turns each choice into a
// command number for engineCommand. Entries made by addCommand post their code themselves, while
// the writing-direction entries first pass through table functions that take the screen's rotation
// into account. Marks and enabled entries are not kept here: the check methods derive them from
// theSettings and theViewState, either of which may be null. They run when a top-level menu is
// about to show and again after an entry with its own check has posted.
constexpr int kBarHeightPx = 32;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Posts `code` to the engine; `after` then re-runs the entry's own check.
QAction* addCommand(QMenu* menu, const char* label, int code, std::function<void()> after = {})
{
    QAction* action = menu->addAction(u(label));
    // The menu is the context object, so the connection ends with it. code and after are captured
    // by value because they are gone once addCommand returns.
    QObject::connect(action, &QAction::triggered, menu, [code, after] {
        // The command goes first: after reads the settings, so running it earlier would show the
        // old state.
        engineCommand(code);
        if (after)
            after();
    });
    return action;
}

QAction* addDisabled(QMenu* menu, const char* label)
{
    QAction* action = menu->addAction(u(label));
    action->setEnabled(false);
    return action;
}

// The actions belong to no exclusive group, so this loop is what keeps a single mark. An index
// outside 0..count-1 would clear them all, which is why callers replace bad values by 0 first.
void checkOne(QAction* const* actions, int count, int index)
{
    for (int i = 0; i < count; ++i)
        actions[i]->setChecked(i == index);
}

} // namespace

void ViewerPopupMenu::paintEvent(QPaintEvent* event)
{
    // A menu is painted more than once while it is open. The test ties the toggle to a running
    // play, so later paints leave a stopped one alone.
    if (isAutoPlayRunning())
        toggleAutoPlay();
    QMenu::paintEvent(event);
}

// Slots 1 and 2 swap layout modes 0 and 2 when the screen is rotated, slots 3 and 4 swap modes 3
// and 1. Slot 1 posts cmdLayoutMode0 on an unrotated screen and cmdLayoutMode2 on a rotated one. A
// slot outside 1..4 gives cmdNone.
int tateYokoCommand(int slot, bool rotated)
{
    switch (slot) {
    case 1:
        return rotated ? cmdLayoutMode2 : cmdLayoutMode0;
    case 2:
        return rotated ? cmdLayoutMode0 : cmdLayoutMode2;
    case 3:
        return rotated ? cmdLayoutMode1 : cmdLayoutMode3;
    case 4:
        return rotated ? cmdLayoutMode3 : cmdLayoutMode1;
    default:
        return cmdNone;
    }
}

// The inverse of tateYokoCommand, counted from 0: slot 2 on a rotated screen posts mode 0, and
// mode 0 with rotation gives entry 1, the same menu line. Both tables have to change together.
int checkedTateYokoEntry(int layoutMode, bool rotated)
{
    // Entries: 0 縦持ち縦書き, 1 横持ち縦書き, 2 縦持ち横書き, 3 横持ち横書き.
    static const int table[4][2] = { { 0, 1 }, { 3, 2 }, { 1, 0 }, { 2, 3 } };
    if (layoutMode < 0 || layoutMode > 3)
        return 0;
    return table[layoutMode][rotated ? 1 : 0];
}

// Keeps the holding and flips the writing: mode 0 unrotated is entry 0, 縦持ち縦書き, and gives slot 3,
// 縦持ち横書き. Through tateYokoCommand this pairs mode 0 with 3 and 1 with 2 for either rotation, so a
// second switch returns to the first mode.
int changeCrossSlot(int layoutMode, bool rotated)
{
    static const int table[4][2] = { { 3, 4 }, { 2, 1 }, { 4, 3 }, { 1, 2 } };
    if (layoutMode < 0 || layoutMode > 3)
        return 1;
    return table[layoutMode][rotated ? 1 : 0];
}

txtmenubar::txtmenubar(QWidget* parent)
    : QMenuBar(parent)
{
    auto* tateYokoMenu = new QMenu(u(" 縦書／横書"), this);
    tateYoko[0] = tateYokoMenu->addAction(u(" 縦持ち縦書き"), this, &txtmenubar::TateYoko1);
    tateYoko[1] = tateYokoMenu->addAction(u(" 横持ち縦書き"), this, &txtmenubar::TateYoko2);
    tateYoko[2] = tateYokoMenu->addAction(u(" 縦持ち横書き"), this, &txtmenubar::TateYoko3);
    tateYoko[3] = tateYokoMenu->addAction(u(" 横持ち横書き"), this, &txtmenubar::TateYoko4);

    auto* favourites = new QMenu(u(" お気に入り"), this);
    // Presets alternate: 1 縦書き１, 2 横書き１, 3 縦書き２, ...
    static const struct {
        // Used as it stands for the first group and with へ保存 appended for the second.
        const char* label;
        // The first group posts this number and the second posts 6 more, so 48..53 and 54..59 must
        // stay aligned: 縦書き２ posts 50, its saving entry 56.
        int code;
    } presets[] = { { " 縦書き１", 48 }, { " 縦書き２", 50 }, { " 縦書き３", 52 }, { " 横書き１", 49 },
        { " 横書き２", 51 }, { " 横書き３", 53 } };
    for (const auto& preset : presets)
        addCommand(favourites, preset.label, preset.code);
    favourites->addSeparator();
    for (const auto& preset : presets) {
        // The joined label needs a named variable, since constData points into it during the call.
        const QByteArray label = QByteArray(preset.label) + "へ保存";
        addCommand(favourites, label.constData(), preset.code + 6);
    }

    auto* lineSpacingMenu = new QMenu(u(" 行間隔"), this);
    const char* lineLabels[] = { " 行間・最小", " 行間・小", " 行間・中", " 行間・大", " 行間・最大" };
    // The five command codes have to be consecutive, because the loop index is added to the first.
    // The same index is the level that checkGyoukan marks.
    for (int i = 0; i < 5; ++i)
        lineSpacing[i]
            = addCommand(lineSpacingMenu, lineLabels[i], cmdLineSpacing0 + i, [this] { checkGyoukan(); });
    auto* charSpacingMenu = new QMenu(u(" 文字間隔"), this);
    const char* charLabels[]
        = { " 文字間・最小", " 文字間・小", " 文字間・中", " 文字間・大", " 文字間・最大" };
    // Built like the line spacing, but the index here is the level checkMojikan works out by
    // division.
    for (int i = 0; i < 5; ++i)
        charSpacing[i]
            = addCommand(charSpacingMenu, charLabels[i], cmdCharSpacing0 + i, [this] { checkMojikan(); });
    auto* marginMenu = new QMenu(u(" 余白"), this);
    margin[0] = addCommand(marginMenu, " 小", cmdMargin0, [this] { checkYohaku(); });
    margin[1] = addCommand(marginMenu, " 中", cmdMargin1, [this] { checkYohaku(); });
    margin[2] = addCommand(marginMenu, " 大", cmdMargin2, [this] { checkYohaku(); });
    auto* traceMenu = new QMenu(u(" なぞると"), this);
    dictCopy = addCommand(traceMenu, " コピー", cmdSearchModeCopy, [this] { checkDict(); });
    dictSearch = addCommand(traceMenu, " 検索", cmdSearchModeSearch, [this] { checkDict(); });
    auto* actionMenu = new QMenu(u(" 動作色設定"), this);
    for (const char* label : { " タッチ設定", " キー設定", " 色設定", " その他設定" })
        addDisabled(actionMenu, label);

    auto* bookmarkMenu = new QMenu(u(" しおり"), this);
    jumps[0] = addCommand(bookmarkMenu, " 自動１へ", cmdGotoAutoBookmark1);
    jumps[1] = addCommand(bookmarkMenu, " 自動２へ", cmdGotoAutoBookmark2);
    jumps[2] = addCommand(bookmarkMenu, " しおり１へ", cmdGotoBookmark1);
    jumps[3] = addCommand(bookmarkMenu, " しおり２へ", cmdGotoBookmark2);
    bookmarkMenu->addSeparator();
    addCommand(bookmarkMenu, " しおり１へ保存", cmdStoreBookmark1);
    addCommand(bookmarkMenu, " しおり２へ保存", cmdStoreBookmark2);

    moveMenu = new ViewerPopupMenu(u("移動"), this);
    moveMenu->addAction(u(" 閉じる"), this, &txtmenubar::ReturnList);
    moveMenu->addAction(u(" 全画面表示"), this, &txtmenubar::FullScreen);
    moveMenu->addAction(u(" 自動再生"), this, &txtmenubar::AutoScroll);
    goBack = moveMenu->addAction(u(" １つ戻る"), this, &txtmenubar::GoBack);
    moveMenu->addMenu(bookmarkMenu);
    addCommand(moveMenu, " 先頭へ", cmdGoTop);
    addCommand(moveMenu, " 最後へ", cmdGoEnd);
    // The percent and search dialogs are not built yet. The contents of a plain-text book need
    // no dialog: the engine goes to the top, and a title traced there is looked for.
    addDisabled(moveMenu, " ％指定移動");
    addCommand(moveMenu, " 目次", cmdContents);
    addDisabled(moveMenu, " 検索");

    auto* rubyMenu = new QMenu(u(" ルビ表示"), this);
    ruby[0] = addCommand(rubyMenu, " オフ", cmdRubyOff, [this] { checkRubi(); });
    ruby[1] = addCommand(rubyMenu, " 《ルビ》", cmdRubyOn, [this] { checkRubi(); });
    ruby[2] = addCommand(rubyMenu, " （ルビ）", cmdRubyMode2, [this] { checkRubi(); });

    settingsMenu = new ViewerPopupMenu(u("設定"), this);
    settingsMenu->addMenu(favourites);
    settingsMenu->addMenu(tateYokoMenu);
    addDisabled(settingsMenu, " 文字");
    settingsMenu->addMenu(lineSpacingMenu);
    settingsMenu->addMenu(charSpacingMenu);
    settingsMenu->addMenu(marginMenu);
    settingsMenu->addMenu(traceMenu);
    settingsMenu->addMenu(actionMenu);
    settingsMenu->addMenu(rubyMenu);
    // Qt flips the mark by itself on a click. The callback sets it from lineFeedMode, so the mark
    // follows the setting and not the click.
    lineFeed = addCommand(settingsMenu, " 改行調整", cmdToggleLineFeed, [this] { checkKaigyou(); });
    scrollBar = addCommand(settingsMenu, " スクロール", cmdToggleScrollBar, [this] { checkScrollBar(); });

    // Only checkable actions show a mark, so each action a check method touches has to be in one
    // of these loops.
    for (QAction* action : tateYoko)
        action->setCheckable(true);
    for (QAction* action : lineSpacing)
        action->setCheckable(true);
    for (QAction* action : charSpacing)
        action->setCheckable(true);
    for (QAction* action : margin)
        action->setCheckable(true);
    for (QAction* action : ruby)
        action->setCheckable(true);
    for (QAction* action : { dictCopy, dictSearch, lineFeed, scrollBar })
        action->setCheckable(true);

    // The buttons: full screen, writing direction, font, search, close.
    auto* tools = new QWidget(this);
    auto* layout = new QHBoxLayout(tools);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* buttonLabels[] = { "全", "縦横", "字", "検", "閉" };
    const char* tips[] = { "全画面表示", "縦書／横書", "文字", "検索", "閉じる" };
    for (int i = 0; i < 5; ++i) {
        buttons[i] = new QPushButton(u(buttonLabels[i]), tools);
        buttons[i]->setFlat(true);
        // Without this a click would move the keyboard focus from the page to the button.
        buttons[i]->setFocusPolicy(Qt::NoFocus);
        buttons[i]->setFixedSize(30, 28);
        buttons[i]->setToolTip(u(tips[i]));
        layout->addWidget(buttons[i]);
    }
    // The font and search buttons match the disabled entries 文字 and 検索 and get no connection
    // below.
    buttons[2]->setEnabled(false);
    buttons[3]->setEnabled(false);

    addMenu(moveMenu);
    addMenu(settingsMenu);
    setCornerWidget(tools, Qt::TopRightCorner);

    // aboutToShow comes before the menu is on screen, so the marks are current when it appears.
    // Either menu refreshes the entries of both.
    connect(moveMenu, &QMenu::aboutToShow, this, &txtmenubar::menucheck);
    connect(settingsMenu, &QMenu::aboutToShow, this, &txtmenubar::menucheck);
    connect(moveMenu, &QMenu::aboutToHide, this, &txtmenubar::FocusClear);
    connect(settingsMenu, &QMenu::aboutToHide, this, &txtmenubar::FocusClear);
    connect(buttons[0], &QPushButton::clicked, this, &txtmenubar::FullScreen);
    connect(buttons[1], &QPushButton::clicked, this, &txtmenubar::ChangeCross);
    connect(buttons[4], &QPushButton::clicked, this, &txtmenubar::ReturnList);
    // Leaves 4 pixels over the 28-pixel buttons.
    setFixedHeight(kBarHeightPx);
}

txtmenubar::~txtmenubar() = default;

// Serves the slots of this class only; entries made by addCommand call engineCommand directly, so
// a change here does not reach them.
void txtmenubar::post(int code)
{
    engineCommand(code);
}

void txtmenubar::FocusClear()
{
    // Hands the keyboard back to the window once a menu has closed.
    if (QWidget* window = this->window())
        window->setFocus();
}

void txtmenubar::ReturnList()
{
    post(cmdCloseAlt);
}

void txtmenubar::FullScreen()
{
    toggleFullScreen();
}

void txtmenubar::AutoScroll()
{
    // The menu closing and the repaint after it are region changes that must not stop the play
    // this starts; the third one does.
    autoPlayRegionGrace = 3;
    post(cmdAutoPlayLines);
}

void txtmenubar::GoBack()
{
    post(cmdGoBack);
}

// The rotation is read at the moment of the choice, because the same slot stands for different
// layout modes on a rotated screen. No view state counts as unrotated.
void txtmenubar::tateYokoSlot(int slot)
{
    const bool rotated = theViewState && theViewState->rotated;
    post(tateYokoCommand(slot, rotated));
    checkTateYoko();
}

void txtmenubar::TateYoko1()
{
    tateYokoSlot(1);
}

void txtmenubar::TateYoko2()
{
    tateYokoSlot(2);
}

void txtmenubar::TateYoko3()
{
    tateYokoSlot(3);
}

void txtmenubar::TateYoko4()
{
    tateYokoSlot(4);
}

void txtmenubar::ChangeCross()
{
    // Any open popup is closed first, even when missing settings then end the switch.
    closeActivePopup();
    // Without settings there is no current layout mode to switch from.
    if (!theSettings)
        return;
    tateYokoSlot(changeCrossSlot(theSettings->layoutMode, theViewState && theViewState->rotated));
}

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

void txtmenubar::enableJumpItems()
{
    const RecentBookEntry* entry = theViewState ? theViewState->currentBookEntry : nullptr;
    for (int n = 0; n < 4; ++n)
        jumps[n]->setEnabled(entry && entry->jumpSlots[n].offset != -1);
}

void txtmenubar::enableGoBack()
{
    // An offset of -1 in the first history place means there is no position to return to.
    goBack->setEnabled(theViewState && theViewState->positionHistory[0].offset != -1);
}

void txtmenubar::checkKaigyou()
{
    lineFeed->setChecked(theSettings && theSettings->lineFeedMode != 0);
}

void txtmenubar::checkScrollBar()
{
    scrollBar->setChecked(theSettings && theSettings->scrollBarShown != 0);
}

void txtmenubar::checkRubi()
{
    const int mode = theSettings ? theSettings->rubyMode : 0;
    checkOne(ruby, 3, (mode >= 0 && mode <= 2) ? mode : 0);
}

// Mode 0, or no settings, marks copying and any other value marks searching, so exactly one of the
// two is marked.
void txtmenubar::checkDict()
{
    const bool copy = !theSettings || theSettings->searchMode == 0;
    dictCopy->setChecked(copy);
    dictSearch->setChecked(!copy);
}

void txtmenubar::checkYohaku()
{
    const int value = theSettings ? theSettings->margin : 0;
    checkOne(margin, 3, (value >= 0 && value <= 2) ? value : 0);
}

void txtmenubar::checkMojikan()
{
    // charSpacing is stored multiplied by imageEnlarge, so the level is the quotient: 6 with an
    // enlargement of 2 gives 3, 文字間・大. A zero enlargement skips the division, and a result outside
    // 0..4 falls back to 0.
    int level = 0;
    if (theSettings && theSettings->imageEnlarge != 0)
        level = theSettings->charSpacing / theSettings->imageEnlarge;
    checkOne(charSpacing, 5, (level >= 0 && level <= 4) ? level : 0);
}

void txtmenubar::checkGyoukan()
{
    const int value = theSettings ? theSettings->lineSpacing : 0;
    checkOne(lineSpacing, 5, (value >= 0 && value <= 4) ? value : 0);
}

void txtmenubar::checkTateYoko()
{
    // Leaves the marks as they were, unlike the checks above, which fall back to a default entry.
    if (!theSettings)
        return;
    checkOne(
        tateYoko, 4, checkedTateYokoEntry(theSettings->layoutMode, theViewState && theViewState->rotated));
}
