// Key codes of the reading engine and their translation from Qt keys. The engine's key tables use
// the handheld toolkit's codes: printable keys are their Latin-1 code, special keys are
// 0x1000 | n (Escape 0x1000 ... Menu 0x1055), and the device's own keys sit at 0x1050, 0x1051,
// 0x200F and 0x2010. The viewer frame translates each Qt key once, at the widget edge, with
// engineKeyFromQt; tests use the same table.
//
// Desktop bindings for the device keys (a Qt key with these modifiers -> engine code):
//   Ctrl+S               -> 0x1051  save the settings with the reading position
//   Ctrl+Minus           -> 0x200F  display font one size smaller (list font in the book list)
//   Ctrl+Plus, Ctrl+=    -> 0x2010  display font one size larger
//   Select               -> 0x1050  the device's action key (acts as Return)
//   Menu, F10            -> 0x1055  the viewer's quick popup
// Other keys held with Ctrl or Alt reach the engine as nothing (0), so that desktop shortcuts
// such as Ctrl+Q never turn pages.
#pragma once

#include <QtCore/qnamespace.h>

inline constexpr int kKeySpace = 0x20;
inline constexpr int kKeyMinus = 0x2D;
inline constexpr int kKeyDigit1 = 0x31;
inline constexpr int kKeyDigit2 = 0x32;
inline constexpr int kKeyQ = 0x51;
inline constexpr int kKeyV = 0x56;
inline constexpr int kKeyW = 0x57;
inline constexpr int kKeyEscape = 0x1000;
inline constexpr int kKeyTab = 0x1001;
inline constexpr int kKeyBackspace = 0x1003;
inline constexpr int kKeyReturn = 0x1004;
inline constexpr int kKeyEnter = 0x1005;
inline constexpr int kKeyLeft = 0x1012;
inline constexpr int kKeyUp = 0x1013;
inline constexpr int kKeyRight = 0x1014;
inline constexpr int kKeyDown = 0x1015;
inline constexpr int kKeyPageUp = 0x1016;
inline constexpr int kKeyPageDown = 0x1017;
inline constexpr int kKeyDeviceAction = 0x1050;
inline constexpr int kKeySaveSettings = 0x1051;
inline constexpr int kKeyMenu = 0x1055;
inline constexpr int kKeyFontSmaller = 0x200F;
inline constexpr int kKeyFontLarger = 0x2010;

// The engine code of a Qt 6 key with its modifiers, 0 when the engine has no code for it.
int engineKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
