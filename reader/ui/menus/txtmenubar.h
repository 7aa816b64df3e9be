// The menu bar above the page of a plain-text book: the menus 移動 (moving around the book) and
// 設定 (display settings) and five buttons. Almost every entry posts one ViewerCommand to the
// engine; before a menu opens, the bar refreshes its checks and enabled entries from the settings
// and the view state. Created by the main window when a plain-text book is shown and deleted when
// the list comes back. Entries whose dialogs do not exist yet are shown disabled. GUI thread only.
#pragma once

#include "reader/ui/menus/ViewerMenuBar.h"

class txtmenubar : public ViewerMenuBar {
    Q_OBJECT
public:
    explicit txtmenubar(QWidget* parent = nullptr);
    ~txtmenubar() override;

    QAction* ruby[3] = {};
    QAction* lineFeed = nullptr;
    QAction* jumps[4] = {};
    QPushButton* buttons[5] = {};

public slots:
    void menucheck() override;

private:
    void enableJumpItems();
    void checkKaigyou();
    void checkRubi();
};
