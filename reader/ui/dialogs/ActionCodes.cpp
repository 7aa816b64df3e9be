// The action list of the key and touch assignment dialogs.
#include "reader/ui/dialogs/ActionCodes.h"

namespace {

// Ties each action's label to its engine command through one table, whose row order is the shared
// index: names are listed in that order and codes are converted to and from it, so reordering rows
// changes what a stored index means.
const struct {
    const char* name;
    int command;
} actionCodeTable[kActionCount] = {
    { "無し", 22 },
    { "ページ送り", 4 },
    { "ページ戻り", 3 },
    { "1行送り", 5 },
    { "1行戻し", 6 },
    { "戻る", 23 },
    { "メニュー", 15 },
    { "目次", 24 },
    { "文字サイズ切替", 9 },
    { "行間隔切替", 10 },
    { "文字間隔切替", 11 },
    { "スクロールバー", 47 },
    { "ページ送り-1", 64 },
    { "ページ戻し-1", 63 },
    { "半ページ送り", 65 },
    { "半ページ戻し", 66 },
    { "自動再生", 72 },
    { "自動再生2", 75 },
    { "閉じる", 7 },
    { "終了", 77 },
    { "縦横切替", 81 },
    { "太字切替", 82 },
    { "余白切替", 83 },
    { "ルビ切替", 84 },
    { "検索", 67 },
};

} // namespace

QStringList actionNames()
{
    QStringList names;
    for (const auto& action : actionCodeTable)
        names << QString::fromUtf8(action.name);
    return names;
}

// With reverse 0, turns a row into its command (1 gives 4); otherwise finds the row for a command
// (64 gives 12).
int mapActionCode(int value, int reverse)
{
    // A row out of range falls back to row 0, command 22.
    if (reverse == 0)
        return value >= 0 && value < kActionCount ? actionCodeTable[value].command
                                                  : actionCodeTable[0].command;
    for (int i = 0; i < kActionCount; ++i)
        if (actionCodeTable[i].command == value)
            return i;
    // An unlisted command also becomes row 0, so converting back yields 22, not the original
    // value.
    return 0;
}
