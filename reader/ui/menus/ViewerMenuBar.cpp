// The viewer menu bars' shared pieces: submenus, checks, writing-direction exchange and slots.
#include "reader/ui/menus/ViewerMenuBar.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/ColorDialog.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/dialogs/KeyDialog.h"
#include "reader/ui/dialogs/OthersDialog.h"
#include "reader/ui/dialogs/TouchDialog.h"
#include "reader/ui/ReaderApplication.h"

#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/state/EngineState.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Supplies the parts from which a viewer's menu bar is assembled, with the handlers behind them. A
// derived bar calls createTopMenus, fills the two top menus, then calls finishBar, which needs
// both to exist. A chosen entry either sends a command code through post to engineCommand or opens
// a dialog. Check marks hold no state of their own: the check methods derive them from
// viewerSettings and viewState, after a choice and whenever the derived menucheck asks.
constexpr int kBarHeightPx = 32;

// One comparison sets the new mark and clears the old. An index out of range would leave nothing
// checked, so callers bring theirs into range first.
void checkOne(QAction* const* actions, int count, int index)
{
    for (int i = 0; i < count; ++i)
        actions[i]->setChecked(i == index);
}

} // namespace

QString menuText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

void ViewerPopupMenu::paintEvent(QPaintEvent* event)
{
    // A menu is painted repeatedly while it is open, and toggleAutoPlay would start play again on
    // a later paint, so it is called only while play is running.
    if (isAutoPlayRunning())
        toggleAutoPlay();
    QMenu::paintEvent(event);
}

// Each slot needs two commands, because the same holding and writing direction has another layout
// mode once the screen is rotated. Slot 1 gives cmdLayoutMode0 unrotated and cmdLayoutMode2
// rotated; slot 2 gives the same two the other way round. An unknown slot gives cmdNone.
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

// Inverse of tateYokoCommand, so the two must change together: slot 3 on a rotated screen gives
// cmdLayoutMode1, and table[1][1] is 2, the zero-based entry of slot 3.
int checkedTateYokoEntry(int layoutMode, bool rotated)
{
    // Entries: 0 縦持ち縦書き, 1 横持ち縦書き, 2 縦持ち横書き, 3 横持ち横書き.
    static const int table[4][2] = { { 0, 1 }, { 3, 2 }, { 1, 0 }, { 2, 3 } };
    if (layoutMode < 0 || layoutMode > 3)
        return 0;
    return table[layoutMode][rotated ? 1 : 0];
}

int changeCrossSlot(int layoutMode, bool rotated)
{
    // Each cell keeps the holding and changes only the writing. Mode 0 rotated is entry 1, 横持ち縦書き;
    // its cell is 4, the slot of entry 3, 横持ち横書き. Through tateYokoCommand this exchanges mode 0
    // with 3 and mode 1 with 2, so a second use goes back.
    static const int table[4][2] = { { 3, 4 }, { 2, 1 }, { 4, 3 }, { 1, 2 } };
    if (layoutMode < 0 || layoutMode > 3)
        return 1;
    return table[layoutMode][rotated ? 1 : 0];
}

ViewerMenuBar::ViewerMenuBar(QWidget* parent)
    : QMenuBar(parent)
{
}

ViewerMenuBar::~ViewerMenuBar() = default;

void ViewerMenuBar::post(int code)
{
    engineCommand(code);
}

QAction* ViewerMenuBar::addCommand(QMenu* menu, const char* label, int code, std::function<void()> after)
{
    QAction* action = menu->addAction(menuText(label));
    // Qt flips a checkable action's mark before it emits triggered, so choosing the entry already
    // checked would clear it. Running after once post has returned sets the marks from the
    // settings again. Both code and after are captured by value and may go out of scope.
    connect(action, &QAction::triggered, this, [this, code, after] {
        post(code);
        if (after)
            after();
    });
    return action;
}

QAction* ViewerMenuBar::addScrollBarEntry(QMenu* menu)
{
    scrollBar = addCommand(menu, " スクロール", cmdToggleScrollBar, [this] { checkScrollBar(); });
    scrollBar->setCheckable(true);
    return scrollBar;
}

void ViewerMenuBar::addSharedSettings(QMenu* settings, const SharedSubmenus& shared)
{
    settings->addMenu(shared.favourites);
    settings->addMenu(shared.tateYoko);
    // This method is static, so the receiver of the slot has to come from shared.owner.
    settings->addAction(menuText(" 文字"), shared.owner, &ViewerMenuBar::FontDlg);
    settings->addMenu(shared.lineSpacing);
    settings->addMenu(shared.charSpacing);
    settings->addMenu(shared.margin);
    settings->addMenu(shared.trace);
    settings->addMenu(shared.actionColour);
}

// Fills the action arrays that the check methods dereference, so it has to run before any of them.
// The submenus are children of the bar.
ViewerMenuBar::SharedSubmenus ViewerMenuBar::buildSharedSubmenus()
{
    SharedSubmenus menus;
    menus.owner = this;
    menus.tateYoko = new QMenu(menuText(" 縦書／横書"), this);
    tateYoko[0] = menus.tateYoko->addAction(menuText(" 縦持ち縦書き"), this, &ViewerMenuBar::TateYoko1);
    tateYoko[1] = menus.tateYoko->addAction(menuText(" 横持ち縦書き"), this, &ViewerMenuBar::TateYoko2);
    tateYoko[2] = menus.tateYoko->addAction(menuText(" 縦持ち横書き"), this, &ViewerMenuBar::TateYoko3);
    tateYoko[3] = menus.tateYoko->addAction(menuText(" 横持ち横書き"), this, &ViewerMenuBar::TateYoko4);

    menus.favourites = new QMenu(menuText(" お気に入り"), this);
    // Presets alternate: 1 縦書き１, 2 横書き１, 3 縦書き２, ...
    static const struct {
        const char* label;
        int code;
    } presets[] = { { " 縦書き１", 48 }, { " 縦書き２", 50 }, { " 縦書き３", 52 }, { " 横書き１", 49 },
        { " 横書き２", 51 }, { " 横書き３", 53 } };
    for (const auto& preset : presets)
        addCommand(menus.favourites, preset.label, preset.code);
    menus.favourites->addSeparator();
    // A save entry posts the code of its preset plus 6: 縦書き２ posts 50, and its save entry 56.
    for (const auto& preset : presets) {
        const QByteArray label = QByteArray(preset.label) + "へ保存";
        addCommand(menus.favourites, label.constData(), preset.code + 6);
    }

    menus.lineSpacing = new QMenu(menuText(" 行間隔"), this);
    const char* lineLabels[] = { " 行間・最小", " 行間・小", " 行間・中", " 行間・大", " 行間・最大" };
    // Relies on consecutive command codes, and on element i standing for setting value i in
    // checkGyoukan.
    for (int i = 0; i < 5; ++i)
        lineSpacing[i]
            = addCommand(menus.lineSpacing, lineLabels[i], cmdLineSpacing0 + i, [this] { checkGyoukan(); });
    menus.charSpacing = new QMenu(menuText(" 文字間隔"), this);
    const char* charLabels[]
        = { " 文字間・最小", " 文字間・小", " 文字間・中", " 文字間・大", " 文字間・最大" };
    for (int i = 0; i < 5; ++i)
        charSpacing[i]
            = addCommand(menus.charSpacing, charLabels[i], cmdCharSpacing0 + i, [this] { checkMojikan(); });
    menus.margin = new QMenu(menuText(" 余白"), this);
    margin[0] = addCommand(menus.margin, " 小", cmdMargin0, [this] { checkYohaku(); });
    margin[1] = addCommand(menus.margin, " 中", cmdMargin1, [this] { checkYohaku(); });
    margin[2] = addCommand(menus.margin, " 大", cmdMargin2, [this] { checkYohaku(); });
    menus.trace = new QMenu(menuText(" なぞると"), this);
    dictCopy = addCommand(menus.trace, " コピー", cmdSearchModeCopy, [this] { checkDict(); });
    dictSearch = addCommand(menus.trace, " 検索", cmdSearchModeSearch, [this] { checkDict(); });
    menus.actionColour = new QMenu(menuText(" 動作色設定"), this);
    menus.actionColour->addAction(menuText(" タッチ設定"), this, &ViewerMenuBar::Touchdlg);
    menus.actionColour->addAction(menuText(" キー設定"), this, &ViewerMenuBar::Keydlg);
    menus.actionColour->addAction(menuText(" 色設定"), this, &ViewerMenuBar::Colordlg);
    menus.actionColour->addAction(menuText(" その他設定"), this, &ViewerMenuBar::Others);

    for (QAction* action : tateYoko)
        action->setCheckable(true);
    for (QAction* action : lineSpacing)
        action->setCheckable(true);
    for (QAction* action : charSpacing)
        action->setCheckable(true);
    for (QAction* action : margin)
        action->setCheckable(true);
    dictCopy->setCheckable(true);
    dictSearch->setCheckable(true);
    return menus;
}

void ViewerMenuBar::createTopMenus()
{
    moveMenu = new ViewerPopupMenu(menuText("移動"), this);
    settingsMenu = new ViewerPopupMenu(menuText("設定"), this);
}

// The caller's three arrays must each hold count elements. The buttons belong to tools, so the
// pointers written to the array do not own them.
void ViewerMenuBar::addButtons(
    QPushButton** buttons, const char* const* labels, const char* const* tips, int count)
{
    auto* tools = new QWidget(this);
    auto* layout = new QHBoxLayout(tools);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        buttons[i] = new QPushButton(menuText(labels[i]), tools);
        buttons[i]->setFlat(true);
        buttons[i]->setFocusPolicy(Qt::NoFocus);
        buttons[i]->setFixedSize(30, 28);
        buttons[i]->setToolTip(menuText(tips[i]));
        layout->addWidget(buttons[i]);
    }
    setCornerWidget(tools, Qt::TopRightCorner);
}

void ViewerMenuBar::finishBar()
{
    addMenu(moveMenu);
    addMenu(settingsMenu);
    // menucheck is virtual, so the derived bar's version runs, and it runs before the menu appears
    // with its marks and enabled entries.
    connect(moveMenu, &QMenu::aboutToShow, this, &ViewerMenuBar::menucheck);
    connect(settingsMenu, &QMenu::aboutToShow, this, &ViewerMenuBar::menucheck);
    connect(moveMenu, &QMenu::aboutToHide, this, &ViewerMenuBar::FocusClear);
    connect(settingsMenu, &QMenu::aboutToHide, this, &ViewerMenuBar::FocusClear);
    setFixedHeight(kBarHeightPx);
}

void ViewerMenuBar::FocusClear()
{
    if (QWidget* window = this->window())
        window->setFocus();
}

void ViewerMenuBar::ReturnList()
{
    post(cmdCloseAlt);
}

void ViewerMenuBar::FullScreen()
{
    toggleFullScreen();
}

void ViewerMenuBar::AutoScroll()
{
    // The menu closing and the repaint after it are region changes that must not stop the play
    // this starts; the third one does.
    autoPlayRegionGrace = 3;
    post(cmdAutoPlayLines);
}

void ViewerMenuBar::Others()
{
    execMenuDialog(new OthersDialog(this, "", true), "その他設定");
}

void ViewerMenuBar::FontDlg()
{
    if (fontDialogOpenFlag)
        return;
    closeActivePopup();
    execFontDialog();
}

void ViewerMenuBar::Touchdlg()
{
    execMenuDialog(new TouchDialog(this, "", true), "タッチ設定");
}

void ViewerMenuBar::Keydlg()
{
    execMenuDialog(new KeyDialog(this, "", true), "キー設定");
}

void ViewerMenuBar::Colordlg()
{
    execMenuDialog(new ColorDialog(this, "", true), "カラー設定");
}

void ViewerMenuBar::Kensaku()
{
    closeActivePopup();
    post(cmdSearch);
}

void ViewerMenuBar::GoBack()
{
    post(cmdGoBack);
}

void ViewerMenuBar::tateYokoSlot(int slot)
{
    // Without a view state the screen counts as unrotated.
    const bool rotated = viewState() && viewState()->rotated;
    post(tateYokoCommand(slot, rotated));
    checkTateYoko();
}

void ViewerMenuBar::TateYoko1()
{
    tateYokoSlot(1);
}

void ViewerMenuBar::TateYoko2()
{
    tateYokoSlot(2);
}

void ViewerMenuBar::TateYoko3()
{
    tateYokoSlot(3);
}

void ViewerMenuBar::TateYoko4()
{
    tateYokoSlot(4);
}

void ViewerMenuBar::ChangeCross()
{
    closeActivePopup();
    if (!viewerSettings())
        return;
    tateYokoSlot(changeCrossSlot(viewerSettings()->layoutMode, viewState() && viewState()->rotated));
}

void ViewerMenuBar::enableGoBack()
{
    // An offset of -1 in the first element means there is no position to return to. The derived
    // bar must have assigned goBack, which this class never creates.
    goBack->setEnabled(viewState() && viewState()->positionHistory[0].offset != -1);
}

void ViewerMenuBar::checkScrollBar()
{
    scrollBar->setChecked(viewerSettings() && viewerSettings()->scrollBarShown != 0);
}

void ViewerMenuBar::checkDict()
{
    const bool copy = !viewerSettings() || viewerSettings()->searchMode == 0;
    dictCopy->setChecked(copy);
    dictSearch->setChecked(!copy);
}

void ViewerMenuBar::checkYohaku()
{
    const int value = viewerSettings() ? viewerSettings()->margin : 0;
    // A margin outside 0 to 2 marks the first entry, so one entry is still checked.
    checkOne(margin, 3, (value >= 0 && value <= 2) ? value : 0);
}

void ViewerMenuBar::checkMojikan()
{
    int level = 0;
    // The stored spacing is treated as the level times imageEnlarge, so division recovers the
    // level: 6 with an imageEnlarge of 2 is level 3, the fourth entry. Testing for 0 first avoids
    // a division by zero and leaves level 0.
    if (viewerSettings() && viewerSettings()->imageEnlarge != 0)
        level = viewerSettings()->charSpacing / viewerSettings()->imageEnlarge;
    checkOne(charSpacing, 5, (level >= 0 && level <= 4) ? level : 0);
}

void ViewerMenuBar::checkGyoukan()
{
    const int value = viewerSettings() ? viewerSettings()->lineSpacing : 0;
    checkOne(lineSpacing, 5, (value >= 0 && value <= 4) ? value : 0);
}

void ViewerMenuBar::checkTateYoko()
{
    // Without settings the marks stay as they were, whereas the margin and spacing checks fall
    // back to their first entry.
    if (!viewerSettings())
        return;
    checkOne(
        tateYoko, 4, checkedTateYokoEntry(viewerSettings()->layoutMode, viewState() && viewState()->rotated));
}
