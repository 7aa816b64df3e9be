// The menu bar above the page of a structured book: 移動 with the book's links, 設定 with the
// enlarged-image view and the book information under 表示, and six buttons. The writing-direction
// entries and the switch button follow what the open book allows (a book may fix its writing
// direction or its holding). In book-information mode the bar is reduced to one menu 移動 whose
// only entry "戻る" leaves that mode. Created by the main window while a structured book is shown
// and deleted when the list comes back. Entries whose dialogs do not exist yet are shown
// disabled. GUI thread only.
#pragma once

#include "reader/ui/menus/ViewerMenuBar.h"

#include <array>

// Which of the four writing-direction entries (menu order, see checkedTateYokoEntry) may be
// chosen: those that keep what the book fixes of the current entry. A layout mode outside 0..3
// leaves all four enabled.
std::array<bool, 4> enabledTateYokoEntries(
    int layoutMode, bool rotated, bool writingFixed, bool holdingFixed);

class tlfmenubar : public ViewerMenuBar {
    Q_OBJECT
public:
    explicit tlfmenubar(QWidget* parent = nullptr);
    ~tlfmenubar() override;

    QAction* linkGo = nullptr;
    QAction* linkBack = nullptr;
    QAction* objectShow = nullptr;
    QMenu* displayMenu = nullptr;
    QMenu* backMenu = nullptr; // the single entry "戻る" of book-information mode
    QAction* bookInfoEntry = nullptr; // its place in the bar while the mode lasts
    QPushButton* buttons[6] = {};

    // Called by the structured-book engine after it left the book-information view.
    void leaveBookInfo();
    // The writing-direction switch button is disabled while the book fixes the writing direction.
    void enableChangeCrossButton();

public slots:
    void menucheck() override;
    void ChangeCross() override;
    void GoLink();
    void GoBackLink();
    void GoObject();
    void Mokuji();
    void Siori();
    void BookInfo();
    void BookInfoExit();
    void RubiOff();
    void Rubi1();
    void Rubi2();

private:
    void enableBackItems();
    void enableLinkObjectItems();
    void enableTateYoko();
};

// The bar while it is in book-information mode; null otherwise.
extern tlfmenubar* bookInfoMenuBar;
