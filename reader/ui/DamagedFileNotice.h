// The notice of the saved files found damaged (platform/DamagedFiles.h): one message box, in the
// program's words, that tells for each file what was wrong, what of it was kept and where its
// copy is. UI thread.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {
struct DamagedFile;
}

// The text of the notice for these reports.
QString damagedFileNoticeText(const QList<platform::DamagedFile>& reports);
// Shows the reports waiting, once each, in one warning over `parent`; nothing when none waits.
void showDamagedFileNotice(QWidget* parent);
