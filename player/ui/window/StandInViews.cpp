// The stand-in playing view: just enough for the main window to show what plays.
#include "player/ui/window/StandInViews.h"

#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

PlayingViewStandIn::PlayingViewStandIn(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AudioWidget"));
    setFocusPolicy(Qt::StrongFocus);
}

void PlayingViewStandIn::slotEventMsg(int id, int, int)
{
    // The other two arguments are not needed: the paint reads the current values from the global
    // state, and update() folds several requests into one paint.
    if (id == EvPlayState || id == EvTuneChanged || id == EvPlayTime)
        update();
}

void PlayingViewStandIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The background is filled by now, so without a queue the view is an empty page.
    if (!gGlobal || !gGlobal->playQueue())
        return;
    const PlayQueue& queue = *gGlobal->playQueue();
    // With no title, the path "/a/b.mp3" gives "b.mp3"; with both empty, only the state is drawn.
    QString name = queue.mediaInfo.title.isEmpty() && !queue.currentPath.isEmpty()
        ? QFileInfo(queue.currentPath).fileName()
        : queue.mediaInfo.title;
    if (!queue.mediaInfo.artist.isEmpty())
        name += QLatin1Char('\n') + queue.mediaInfo.artist;
    static const char* const states[] = { "Stopped", "Playing", "Paused" };
    // A state outside 0 to 2 would read past the table, so it shows as Stopped.
    const int state = gGlobal->playState;
    const QString stateText = tr(states[state >= 0 && state <= 2 ? state : 0]);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
        name.isEmpty() ? stateText : name + QLatin1Char('\n') + stateText);
}
