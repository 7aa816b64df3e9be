// What the two viewer menu bars (plain-text and structured books) share: the top-level menus
// 移動 and 設定 that end automatic play as they open, the submenus of 設定 common to both, the
// writing-direction exchange under the screen's rotation, the checks of the settings entries and
// the slots that post one ViewerCommand each. Each bar builds its own menus from these pieces.
// GUI thread only.
#pragma once

#include <QMenu>
#include <QMenuBar>

#include <functional>

class QAction;
class QPushButton;

// Opening a top-level menu of the viewer ends automatic play before the menu is drawn.
class ViewerPopupMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The writing-direction entries, in menu order: 0 縦持ち縦書き, 1 横持ち縦書き, 2 縦持ち横書き,
// 3 横持ち横書き (TateYoko1..4).
// The command TateYoko<slot> (slot 1..4) posts for the screen's rotation.
int tateYokoCommand(int slot, bool rotated);
// The entry (0..3) checked for a layout mode and rotation.
int checkedTateYokoEntry(int layoutMode, bool rotated);
// The TateYoko slot (1..4) ChangeCross uses to switch the writing direction.
int changeCrossSlot(int layoutMode, bool rotated);

class ViewerMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit ViewerMenuBar(QWidget* parent = nullptr);
    ~ViewerMenuBar() override;

    ViewerPopupMenu* moveMenu = nullptr;
    ViewerPopupMenu* settingsMenu = nullptr;
    QAction* tateYoko[4] = {};
    QAction* lineSpacing[5] = {};
    QAction* charSpacing[5] = {};
    QAction* margin[3] = {};
    QAction* dictCopy = nullptr;
    QAction* dictSearch = nullptr;
    QAction* scrollBar = nullptr;
    QAction* goBack = nullptr;

    // Every command of the bar goes through here to the engine.
    virtual void post(int code);

public slots:
    virtual void menucheck() = 0;
    virtual void ChangeCross();
    void FocusClear();
    void ReturnList();
    void FullScreen();
    void AutoScroll();
    void GoBack();
    void TateYoko1();
    void TateYoko2();
    void TateYoko3();
    void TateYoko4();
    // 動作色設定 ▸ その他設定.
    void Others();
    // 文字 and the 字 button: the font dialog, unless it is already open.
    void FontDlg();
    void Touchdlg();
    void Keydlg();
    void Colordlg();
    // The search dialog, then the search (the 検 button and the 検索 entry).
    void Kensaku();

protected:
    // The submenus of 設定 both bars carry, built (not yet placed) by buildSharedSubmenus.
    struct SharedSubmenus {
        QMenu* favourites = nullptr;
        QMenu* tateYoko = nullptr;
        QMenu* lineSpacing = nullptr;
        QMenu* charSpacing = nullptr;
        QMenu* margin = nullptr;
        QMenu* trace = nullptr;
        QMenu* actionColour = nullptr;
        ViewerMenuBar* owner = nullptr;
    };
    SharedSubmenus buildSharedSubmenus();
    // The shared run of 設定, in both bars' order: favourites, direction, 文字 (not offered), line
    // and character spacing, margin, trace and action colour.
    static void addSharedSettings(QMenu* settings, const SharedSubmenus& shared);
    // The two top-level menus, empty.
    void createTopMenus();
    // An entry that posts `code`; `after` then re-runs the entry's own check.
    QAction* addCommand(QMenu* menu, const char* label, int code, std::function<void()> after = {});
    // " スクロール", checkable, posting 47.
    QAction* addScrollBarEntry(QMenu* menu);
    // The flat, never-focused buttons in the bar's right corner, left to right.
    void addButtons(QPushButton** buttons, const char* const* labels, const char* const* tips, int count);
    // 移動 and 設定 into the bar, their signals connected, the bar's fixed height.
    void finishBar();

    void tateYokoSlot(int slot);
    void enableGoBack();
    void checkScrollBar();
    void checkDict();
    void checkYohaku();
    void checkMojikan();
    void checkGyoukan();
    void checkTateYoko();
};

QString menuText(const char* utf8);
