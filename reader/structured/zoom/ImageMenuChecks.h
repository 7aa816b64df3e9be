// Which choices of the enlarged-image view's two quick popups cannot be carried out now: the
// memory tests ask the page-image cache to make room first (sparing the view's own pictures)
// and grey out a zoom that still would not fit. UI thread.
#pragma once

// The image menu: 0 "戻る", 1 "縮小表示", 2 "拡大表示", 3 "全体表示", 4 "原寸表示".
inline constexpr int kImagePopupKind = 18;
// The percentages: 0 "戻る", 1 "300％" ... 6 "50％", 7 "全体表示".
inline constexpr int kZoomPopupKind = 19;

bool imageMenuItemDisabled(int item);
bool zoomMenuItemDisabled(int item);
