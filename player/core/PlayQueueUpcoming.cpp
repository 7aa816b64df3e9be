// Play queue: the upcoming titles of the playing view, and picking one of them to play next.
#include "player/core/PlayQueue.h"

#include "player/core/LibraryServices.h"
#include "player/core/PlayerTypes.h"
#include "player/core/SmartPlayState.h"

#include <utility>

// How many tunes of the current artist to count before one is offered: the tenth.
static constexpr int SameArtistPick = 10;
// The same-artist walk is skipped on long orders, where it would read too many tags.
static constexpr int SameArtistWalkLimit = 99;

QString PlayQueue::titleOf(const QString& path) const
{
    QString title, artist, album;
    context_.libraryServices().lookupTitleArtistAlbum(path, title, artist, album);
    return title;
}

QString PlayQueue::artistOf(const QString& path) const
{
    QString title, artist, album;
    context_.libraryServices().lookupTitleArtistAlbum(path, title, artist, album);
    return artist;
}

QStringList PlayQueue::upcomingTitles()
{
    if (!context_.isNextTitleActive())
        return {};
    if (!isRandom()) {
        QStringList titles;
        for (int n = 0; n < 3; ++n) {
            const int index = peekIndex(n);
            if (index < 0)
                break;
            const QString path = fileAt(index);
            if (path.isEmpty())
                break;
            titles << QString::number(n + 1) + QLatin1Char(':') + titleOf(path);
        }
        return titles;
    }
    QStringList& titles = context_.smartPlayState().upcomingTitles;
    if (titles.isEmpty())
        buildRandomUpcoming(titles);
    return titles;
}

void PlayQueue::buildRandomUpcoming(QStringList& titles)
{
    const int nextIndex = peekIndex(0);
    if (nextIndex < 0 || fileAt(nextIndex).isEmpty())
        return;
    const bool isLimited = isLimitActive();
    const SmartPlayState& smartPlay = context_.smartPlayState();
    if (isLimited) {
        if (currentIndex_ == lastFileIndex_)
            return;
        if (smartPlay.limitType() == SmartplayLimitTunes && smartPlay.playedCount() == smartPlay.limitNum())
            return;
    }
    const auto entry = [this](int position) {
        return titleOf(fileAt(orderAt(position))) + QLatin1Char('\t') + QString::number(position);
    };

    int nextPosition = orderPosition_ + 1;
    if (isLimited && orderAt(nextPosition) == lastFileIndex_)
        ++nextPosition;
    if (orderAt(nextPosition) < 0)
        return; // the last file ends the order: nothing follows it
    titles << entry(nextPosition);

    int artistPosition = -1;
    if (count_ - 1 - nextPosition <= SameArtistWalkLimit) {
        const QString artist = artistOf(currentPath);
        int matches = 0;
        for (int p = orderPosition_; p < count_; ++p) {
            const int index = orderAt(p);
            if (index < 0 || (isLimited && index == lastFileIndex_))
                continue;
            if (artistOf(fileAt(index)) == artist && ++matches == SameArtistPick) {
                artistPosition = p;
                titles << entry(p);
                break;
            }
        }
    }

    const QString lastFile = smartPlay.lastFile();
    const QString artistPath = artistPosition >= 0 ? fileAt(orderAt(artistPosition)) : QString();
    QVector<int> candidates;
    for (int p = nextPosition + 1; p < count_; ++p) {
        const QString path = fileAt(orderAt(p));
        if (isLimited && path == lastFile)
            continue;
        if (artistPosition >= 0 && path == artistPath)
            continue;
        candidates << p;
    }
    if (candidates.isEmpty())
        return;
    const int first = random() % int(candidates.size());
    titles << entry(candidates.at(first));
    if (candidates.size() < 2)
        return;
    int second = random() % int(candidates.size() - 1);
    if (second == first)
        second = first + 1 < candidates.size() ? first + 1 : first - 1;
    titles << entry(candidates.at(second));
}

// Splits "title<TAB>position" at the last TAB; false when there is no number after it.
static bool splitEntry(const QString& text, QString& title, QString& tail, int& position)
{
    const int tab = text.lastIndexOf(QLatin1Char('\t'));
    if (tab < 0)
        return false;
    bool ok = false;
    position = text.mid(tab + 1).toInt(&ok);
    title = text.left(tab);
    tail = text.mid(tab);
    return ok;
}

void PlayQueue::refreshUpcoming(int i)
{
    if (!isRandom() || !context_.isNextTitleOn())
        return;
    QStringList& titles = context_.smartPlayState().upcomingTitles;
    if (i <= 0 || i >= titles.size())
        return;
    QString firstTitle, firstTail, pickedTitle, pickedTail;
    int firstPosition = 0, pickedPosition = 0;
    if (!splitEntry(titles.at(0), firstTitle, firstTail, firstPosition)
        || !splitEntry(titles.at(i), pickedTitle, pickedTail, pickedPosition))
        return;
    if (orderAt(firstPosition) < 0 || orderAt(pickedPosition) < 0)
        return;
    // A list left from an earlier tune may name the current or a played position; exchanging
    // those would move the current tune out of its place in the order.
    if (firstPosition <= orderPosition_ || pickedPosition <= orderPosition_)
        return;
    titles[0] = pickedTitle + firstTail;
    titles[i] = firstTitle + pickedTail;
    std::swap(order_[size_t(firstPosition)], order_[size_t(pickedPosition)]);
    // The marker goes to the line that shows the tune now playing next: after the exchange that is
    // the first line, holding the picked title; line i now shows the tune that was next before.
    markedLine = 0;
}
