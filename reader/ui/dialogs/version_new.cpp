// The version dialog.
#include "reader/ui/dialogs/version_new.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/library/Listbook.h"

#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include <QLabel>
#include <QMouseEvent>

// Shows fixed credit lines and doubles as a switch for folder browsing. Each press is tested
// against a square of 49 by 49 pixels, edges included: (49, 149) is inside, (50, 120) is not. The
// result sets the browsing mode, may move the list back to a permitted folder, and then has the
// listing rebuilt.
bool versionHotSpot(int x, int y)
{
    return x >= 1 && x <= 49 && y >= 101 && y <= 149;
}

version_new::version_new(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "versionBase"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(420, 255);
    static const struct {
        int x, y, w, h;
        const char* text;
    } lines[6] = {
        { 30, 17, 350, 20, "ルーメンリーダー Ver3.0.06" },
        { 34, 68, 280, 20, "Copyright (C) 2002-2026 lumenReader developers" },
        { 141, 102, 280, 20, "lumenReader developers" },
        { 141, 136, 280, 20, "lumenReader project" },
        { 141, 170, 280, 20, "Copyright (C) lumenReader device team" },
        { 10, 195, 400, 40,
            "This software uses a JPEG decoding library;\nits licence asks for this acknowledgement." },
    };
    for (int i = 0; i < 6; ++i) {
        labels[i] = new QLabel(QString::fromUtf8(lines[i].text), this);
        labels[i]->setGeometry(lines[i].x, lines[i].y, lines[i].w, lines[i].h);
    }
}

version_new::~version_new() = default;

void version_new::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // With no settings to hold the mode, a press does nothing at all, not even a refresh.
    if (!viewerSettings())
        return;
    if (versionHotSpot(at.x(), at.y())) {
        setFreeBrowsing(true);
    } else {
        setFreeBrowsing(false);
        // Back inside the storage folders unless the list already is in one of them.
        const QString folder = listHost_ ? listHost_->library().currentFolder : QString();
        const QString storage[] = { QStringLiteral("/mnt/card/Documents/Book_Files"),
            QStringLiteral("/mnt/cf/Documents/Book_Files"), BookFolders::bookFiles() };
        bool inside = false;
        for (const QString& root : storage)
            inside = inside || folder.startsWith(root);
        // Switching off must not leave the list in a folder that only free browsing could reach. A
        // folder below one of the roots is kept.
        if (!inside && listHost_)
            listHost_->library().currentFolder = BookFolders::bookFiles();
    }
    // Comes last, so that the rebuilt listing sees both the new mode and the corrected folder.
    if (listHost_)
        listHost_->refreshList();
}
