// The damaged-file notice: each report as one paragraph of what happened, what was kept and
// where the copy is.
#include "reader/ui/DamagedFileNotice.h"

#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"
#include "platform/widgets/MessageBoxes.h"

namespace {

// The text completes the sentence that damagedFileNoticeText begins with the file name and " は".
// The switch has no default, so a compiler can warn when a new kind of damage is not handled; a
// value outside the enum gives an empty text.
QString whatIsWrong(platform::Damage damage)
{
    switch (damage) {
    case platform::Damage::Cut:
        return QStringLiteral("途中で切れています。");
    case platform::Damage::JunkAfter:
        return QStringLiteral("後ろに余分なデータがついています。");
    case platform::Damage::JunkBetween:
        return QStringLiteral("途中に余分なデータがはさまっています。");
    case platform::Damage::NotItsFormat:
        return QStringLiteral("このプログラムのファイルの形ではありません。");
    case platform::Damage::TooLarge:
        return QStringLiteral("ありえない大きさです。");
    case platform::Damage::Unreadable:
        return QStringLiteral("読みこめません。");
    }
    return QString();
}

// The sign of keptItems picks the wording: above 0 it is the number of items kept, 0 means that
// none could be used, and a negative value stands for a file without separate items. Unreadable is
// tested first, so its count is not looked at.
QString whatIsKept(const platform::DamagedFile& report)
{
    if (report.damage == platform::Damage::Unreadable)
        return QStringLiteral("このファイルは使わず、書きかえもしません。");
    if (report.keptItems > 0)
        return QStringLiteral("そのうち欠けていない %1 件を使います。").arg(report.keptItems);
    if (report.keptItems == 0)
        return QStringLiteral("使える内容はなかったので、はじめの状態で始めます。");
    // A file kept as one record, field by field.
    if (report.damage == platform::Damage::Cut)
        return QStringLiteral("読めたところまでを使い、残りははじめの値にしました。");
    if (report.damage == platform::Damage::NotItsFormat)
        return QStringLiteral("使える値だけを使い、ほかははじめの値にしました。");
    return QStringLiteral("余分なデータを除いて使います。");
}

// An empty text means there is nothing to say about a copy, and the caller then leaves the line
// out. An empty copyPath is reported as a copy that could not be made.
QString whereIsTheCopy(const platform::DamagedFile& report)
{
    if (report.damage == platform::Damage::Unreadable)
        return QString();
    if (report.copyPath.isEmpty())
        return QStringLiteral("控えを作れなかったので、このファイルは書きかえません。");
    return QStringLiteral("もとのファイルの控えを %1 に残しました。")
        .arg(platform::displayFileName(report.copyPath));
}

} // namespace

QString damagedFileNoticeText(const QList<platform::DamagedFile>& reports)
{
    // A paragraph has two lines, or three with the copy's line; a blank line separates one file
    // from the next.
    QStringList paragraphs;
    for (const platform::DamagedFile& report : reports) {
        QString paragraph = platform::displayFileName(report.path) + QStringLiteral(" は")
            + whatIsWrong(report.damage) + QLatin1Char('\n') + whatIsKept(report);
        const QString copy = whereIsTheCopy(report);
        if (!copy.isEmpty())
            paragraph += QLatin1Char('\n') + copy;
        paragraphs << paragraph;
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

void showDamagedFileNotice(QWidget* parent)
{
    const QList<platform::DamagedFile> reports = platform::takeDamagedFileReports();
    if (!reports.isEmpty())
        platform::showWarningMessage(parent, QString(), damagedFileNoticeText(reports));
}
