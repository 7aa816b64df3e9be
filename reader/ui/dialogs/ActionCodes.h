// The 25 actions a key or a page area can be given, in the order the assignment dialogs list
// them, with the viewer command each one posts.
#pragma once

#include <QStringList>

inline constexpr int kActionCount = 25;

// The list texts, in order.
QStringList actionNames();
// reverse 0: the command of list index `value` (0 for an index outside the list: no action);
// reverse not 0: the lowest list index whose command is `value`, 0 when none has it.
int mapActionCode(int value, int reverse);
