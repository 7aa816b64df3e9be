// The menu bar above the page of a plain-text book: the menus 移動 (moving around the book) and
// 設定 (display settings) and five buttons. Almost every entry posts one ViewerCommand to the
// engine; before a menu opens, the bar refreshes its checks and enabled entries from the settings
// and the view state. Created by the main window when a plain-text book is shown and deleted when
// the list comes back. Entries whose dialogs do not exist yet are shown disabled. GUI thread only.
#pragma once

#include <QMenu>
#include <QMenuBar>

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

class txtmenubar : public QMenuBar {
    Q_OBJECT
public:
    explicit txtmenubar(QWidget* parent = nullptr);
    ~txtmenubar() override;

    ViewerPopupMenu* moveMenu = nullptr;
    ViewerPopupMenu* settingsMenu = nullptr;
    QAction* tateYoko[4] = {};
    QAction* lineSpacing[5] = {};
    QAction* charSpacing[5] = {};
    QAction* margin[3] = {};
    QAction* dictCopy = nullptr;
    QAction* dictSearch = nullptr;
    QAction* ruby[3] = {};
    QAction* lineFeed = nullptr;
    QAction* scrollBar = nullptr;
    QAction* goBack = nullptr;
    QAction* jumps[4] = {};
    QPushButton* buttons[5] = {};

public slots:
    void menucheck();
    void FocusClear();
    void ReturnList();
    void FullScreen();
    void AutoScroll();
    void GoBack();
    void ChangeCross();
    void TateYoko1();
    void TateYoko2();
    void TateYoko3();
    void TateYoko4();

private:
    void post(int code);
    void tateYokoSlot(int slot);
    void enableJumpItems();
    void enableGoBack();
    void checkKaigyou();
    void checkScrollBar();
    void checkRubi();
    void checkDict();
    void checkYohaku();
    void checkMojikan();
    void checkGyoukan();
    void checkTateYoko();
};
