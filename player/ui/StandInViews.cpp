// The stand-in views: just enough of a browser and a playing view for the main window to run,
// play a handed-over tune and be looked at.
#include "player/ui/StandInViews.h"

#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

// Provides a simple tune list and a painted status view, both driven by slotEventMsg(). The list
// keeps the paths it shows in shown_, which rebuild() refills from the current playlist or from
// the documents handed to showDocument(), depending on the list mode. The playing view keeps no
// state of its own: its events only request a repaint, and paintEvent() reads the queue and play
// state afresh.
MediaSelectorStandIn::MediaSelectorStandIn(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("MediaSelector"));
}

int MediaSelectorStandIn::currentPlayableIndex()
{
    return currentRow();
}

bool MediaSelectorStandIn::collectFilePaths(QStringList& files)
{
    files = shown_;
    return !files.isEmpty();
}

void MediaSelectorStandIn::resetFocus()
{
    setFocus();
}

int MediaSelectorStandIn::comboItemCount() const
{
    return int(QDir(playlistDir()).entryList({ QStringLiteral("*.m3u") }, QDir::Files).size());
}

void MediaSelectorStandIn::showDocument(const QString& path)
{
    // Removing the path first keeps it in the list once; a document shown again moves to the end.
    documents_.removeAll(path);
    documents_.append(path);
    rebuild();
    // This must follow rebuild(), which selects row 0. Outside file mode the path may not be in
    // shown_; indexOf then gives -1, which leaves no row current.
    setCurrentRow(int(shown_.indexOf(path)));
}

void MediaSelectorStandIn::slotEventMsg(int id, int, int)
{
    if (id == EvListMode)
        rebuild();
}

void MediaSelectorStandIn::rebuild()
{
    // The library is not read by the stand-in: its view stays empty.
    const int listMode = gGlobal ? gGlobal->listMode : ListModeFile;
    // Without gGlobal the mode falls back to ListModeFile, so the playlist branch is reached only
    // when gGlobal is set.
    shown_ = listMode == ListModePlaylist ? gGlobal->currentPlaylistFiles
        : listMode == ListModeFile        ? documents_
                                          : QStringList();
    clear();
    // Rows are added in the order of shown_, so a row number is also the index of its path.
    for (const QString& path : shown_)
        addItem(QFileInfo(path).fileName());
    if (count() > 0)
        setCurrentRow(0);
    if (gGlobal && gGlobal->mainWindow)
        gGlobal->mainWindow->updateMenuState();
}

PlayingViewStandIn::PlayingViewStandIn(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AudioWidget"));
    setFocusPolicy(Qt::StrongFocus);
}

void PlayingViewStandIn::slotEventMsg(int id, int, int)
{
    if (id == EvPlayState || id == EvTuneChanged || id == EvPlayTime)
        update();
}

void PlayingViewStandIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!gGlobal || !gGlobal->playQueue())
        return;
    const PlayQueue& queue = *gGlobal->playQueue();
    QString name = queue.mediaInfo.title.isEmpty() && !queue.currentPath.isEmpty()
        ? QFileInfo(queue.currentPath).fileName()
        : queue.mediaInfo.title;
    if (!queue.mediaInfo.artist.isEmpty())
        name += QLatin1Char('\n') + queue.mediaInfo.artist;
    static const char* const states[] = { "Stopped", "Playing", "Paused" };
    const int state = gGlobal->playState;
    // A state outside 0..2 is shown as the first entry: 2 gives "Paused", 3 or -1 gives "Stopped".
    const QString stateText = tr(states[state >= 0 && state <= 2 ? state : 0]);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
        name.isEmpty() ? stateText : name + QLatin1Char('\n') + stateText);
}
