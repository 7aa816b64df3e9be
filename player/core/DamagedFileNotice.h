// The notice of the player's saved files found damaged (platform/DamagedFiles.h): one error box
// through DlgError that tells, for each file, what was wrong, what of it was kept and where its
// copy is. Shown at the start, and again whenever a file read later (the library, a playlist)
// adds reports. Qt thread only.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {
struct DamagedFile;
}

class DamagedFileNotice {
public:
    // The text of the notice for these reports.
    static QString text(const QList<platform::DamagedFile>& reports);
    // Shows the reports waiting, once each, in one box (DlgError::showMessage); nothing when
    // none waits.
    static void showWaiting(QWidget* parent = nullptr);
};
