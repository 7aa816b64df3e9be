// The book-information view: the book's bibliography shown as a page of its own, in horizontal
// writing without the scroll bar, and the way back to the reading position with the user's layout
// mode and scroll bar. While it is shown the reported position is the one saved on entering it.
// UI thread.
#pragma once

// What showBookInfo came to.
enum class BookInfoResult {
    Shown,
    None, // the book names no bibliography, or it is empty or holds none
    Failed, // it could not be shown (memory short); the user was told
};

// Shows the open book's bibliography; the reading position is left as it was unless Shown.
BookInfoResult showBookInfo();
// The command: shows the bibliography, or says "書誌情報がありません" when there is none.
void runBookInfoCommand();
// Leaves the view: back to the saved reading position with the user's layout mode and scroll bar.
void leaveBookInfoView();
// The book closes while the view is shown: the user's layout mode and scroll bar come back and
// the view ends, without reading the book again.
void endBookInfoViewOnClose();
// Exchanges the view's layout mode and scroll bar with the user's: the settings writer calls it
// before it encodes the settings, so that the user's values are saved, and once more afterwards,
// so that the view goes on as it was.
void exchangeBookInfoDisplayValues();
