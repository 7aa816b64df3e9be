// The damaged-file notice: each report as one paragraph of what happened, what was kept and
// where the copy is.
#include "player/core/DamagedFileNotice.h"

#include "player/core/DlgError.h"
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// A text without a translation comes back as it is, so the English source doubles as the fallback.
QString tr(const char* text)
{
    return QCoreApplication::translate("DamagedFileNotice", text);
}

// Each phrase carries on the sentence that text() begins with the file's name, hence the
// lower-case start. A value outside the list gives an empty string.
QString whatIsWrong(platform::Damage damage)
{
    switch (damage) {
    case platform::Damage::Cut:
        return tr("was cut short.");
    case platform::Damage::JunkAfter:
        return tr("has bytes after its last entry that belong to none of its entries.");
    case platform::Damage::JunkBetween:
        return tr("holds bytes between its entries that belong to none of them.");
    case platform::Damage::NotItsFormat:
        return tr("is not a file of the form Tune Deck saves.");
    case platform::Damage::TooLarge:
        return tr("is larger than such a file can be.");
    case platform::Damage::Unreadable:
        return tr("cannot be read.");
    }
    return QString();
}

// The order of the tests matters: an unreadable file is answered before its count is looked at,
// and the count decides before the kind of damage. JunkAfter with 3 entries gives "The 3 whole
// entries in it are kept."; Cut with 0 gives "Nothing in it could be used."
QString whatIsKept(const platform::DamagedFile& report)
{
    if (report.damage == platform::Damage::Unreadable)
        return tr("It is left as it is and not written over.");
    if (report.keptItems == 1)
        return tr("Its one whole entry is kept.");
    if (report.keptItems > 1)
        return tr("The %1 whole entries in it are kept.").arg(report.keptItems);
    if (report.keptItems == 0 || report.damage == platform::Damage::NotItsFormat)
        return tr("Nothing in it could be used.");
    // Reached only with a count below zero, which names no number of entries.
    if (report.damage == platform::Damage::Cut)
        return tr("What could be read is kept.");
    return tr("It is kept without the extra data.");
}

// Empty for an unreadable file, since whatIsKept() has already said that it is not written over.
QString whereIsTheCopy(const platform::DamagedFile& report)
{
    if (report.damage == platform::Damage::Unreadable)
        return QString();
    if (report.copyPath.isEmpty())
        return tr("No copy of it could be kept, so it is not written over.");
    return tr("A copy of the damaged file is kept as %1.").arg(platform::displayFileName(report.copyPath));
}

} // namespace

QString DamagedFileNotice::text(const QList<platform::DamagedFile>& reports)
{
    QStringList paragraphs;
    for (const platform::DamagedFile& report : reports) {
        QString paragraph = platform::displayFileName(report.path) + QLatin1Char(' ')
            + whatIsWrong(report.damage) + QLatin1Char('\n') + whatIsKept(report);
        // Without a copy sentence the paragraph has two lines, otherwise three; a blank line parts
        // the files.
        const QString copy = whereIsTheCopy(report);
        if (!copy.isEmpty())
            paragraph += QLatin1Char('\n') + copy;
        paragraphs << paragraph;
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

void DamagedFileNotice::showWaiting(QWidget* parent)
{
    const QList<platform::DamagedFile> reports = platform::takeDamagedFileReports();
    // showMessage() does not test for an empty text, so this check is what prevents an empty error
    // box.
    if (!reports.isEmpty())
        DlgError::showMessage(text(reports), parent);
}
