// Play queue: start, next and previous for every play order, the shuffled order and the
// Smartplay last file. The upcoming titles are in PlayQueueUpcoming.cpp.
#include "player/core/PlayQueue.h"

#include "platform/LocalFiles.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayerTypes.h"
#include "player/core/SmartPlayState.h"

#include <QFile>
#include <QTime>

#include <cstdlib>
#include <utility>

namespace {

// A tune (or folder) that can be looked at; its name keeps bytes that are not UTF-8.
bool isThere(const QString& path)
{
    // A path that exists but cannot be accessed is treated like a missing one, so the steps below
    // pass over it.
    const platform::FileKind kind = platform::fileStatus(path).kind;
    return kind != platform::FileKind::Missing && kind != platform::FileKind::Inaccessible;
}

} // namespace

PlayQueue::PlayQueue(PlayQueueContext& context)
    : context_(context)
{
    // The seed belongs to the whole process: making another queue restarts the rand() sequence for
    // every other user of it.
    std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
}

void PlayQueue::setRandomSource(RandomSource source)
{
    random_ = std::move(source);
}

int PlayQueue::random()
{
    const int value = random_ ? random_() : std::rand();
    // Adding 1 before negating keeps every int in range: -1 becomes 0 and INT_MIN becomes INT_MAX,
    // where a plain minus would overflow. shuffle() relies on this, since it uses the result
    // modulo the count as an array index.
    return value < 0 ? -(value + 1) : value;
}

bool PlayQueue::isRandom() const
{
    return isRandomOrder(context_.playOrder());
}

bool PlayQueue::isLimitActive() const
{
    return isRandom() && context_.smartPlayState().isActive(context_.playOrder());
}

int PlayQueue::orderAt(int position) const
{
    // The order has a spare slot after its last entry, filled with 0, which would look like a real
    // index. With 3 entries and 4 slots, position 3 must give -1; that is how nextIndex() notices
    // the end of a cycle.
    if (position < 0 || position >= count_ || position >= int(order_.size()))
        return -1;
    return order_[size_t(position)];
}

QString PlayQueue::fileAt(int index) const
{
    return (index >= 0 && index < files.size()) ? files.at(index) : QString();
}

int PlayQueue::effectiveRepeatKind() const
{
    // An active limit overrides the user's repeat setting, so repeat one cannot hold the queue on
    // one tune while the limit runs.
    if (isLimitActive())
        return 0;
    return context_.repeatKind();
}

void PlayQueue::fillCurrent(bool makeCurrent)
{
    // Callers set currentIndex_ first. The old records are replaced with empty ones before the
    // library fills them, and the play time is read only after that call.
    currentPath = fileAt(currentIndex_);
    currentFile = QFileInfo(currentPath);
    mediaInfo = MediaInfo();
    mediaInfo.fileInfo = currentFile;
    mediaInfo.isFolder = platform::fileStatus(currentPath).kind == platform::FileKind::Folder;
    codecInfo = CodecInfo();
    context_.libraryServices().fillCodecInfo(mediaInfo, codecInfo, makeCurrent);
    elapsed = 0;
    length = mediaInfo.playTime;
}

bool PlayQueue::currentFileExists() const
{
    return !currentPath.isEmpty() && isThere(currentPath);
}

bool PlayQueue::anyFileExists() const
{
    for (const QString& path : files) {
        if (!path.isEmpty() && isThere(path))
            return true;
    }
    return false;
}

// While the Smartplay limit is active the last file is skipped by the ordinary steps, so it
// cannot count as a file that the next step could reach.
bool PlayQueue::anyPlayableFileExists() const
{
    if (!isLimitActive() || lastFileIndex_ < 0)
        return anyFileExists();
    for (int i = 0; i < files.size(); ++i) {
        if (i != lastFileIndex_ && !files.at(i).isEmpty() && isThere(files.at(i)))
            return true;
    }
    return false;
}

int PlayQueue::currentIndex() const
{
    if (!currentFileExists())
        return 0;
    return isRandom() ? orderPosition_ : currentIndex_;
}

bool PlayQueue::setStartIndex(int index)
{
    count_ = files.size();
    if (count_ < 1)
        return false;
    if (index < 0 || index >= count_)
        index = 0;
    allocOrder(index);
    const bool random = isRandom();
    // In a random mode allocOrder() has swapped the chosen entry to position 0, so both branches
    // normally begin with the tune the user picked.
    currentIndex_ = random ? orderAt(orderPosition_) : index;
    // The Smartplay last file is held back for the end, so choosing it as the start goes straight
    // to goNext().
    if (!(isLimitActive() && currentIndex_ == lastFileIndex_)) {
        if (isThere(fileAt(currentIndex_))) {
            fillCurrent(true);
            return true;
        }
        // A linear order fails at once on a missing start file; a random order moves on, provided
        // some file exists.
        if (!random || !anyFileExists())
            return false;
    }
    return goNext();
}

void PlayQueue::allocOrder(int start)
{
    order_.clear();
    if (count_ <= 0)
        return;
    order_.assign(size_t(count_) + 1, 0);
    shuffle(start);
    // The random titles carry positions in the order just discarded, so they cannot be kept.
    context_.smartPlayState().upcomingTitles.clear();
}

void PlayQueue::shuffle(int start)
{
    if (order_.empty())
        return;
    // The appended file has to go first, so that count_ covers only the real entries and the
    // permutation leaves it out; applyLastFile() puts it back behind them.
    removeAppendedLastFile();
    if (order_.size() < size_t(count_) + 1)
        order_.resize(size_t(count_) + 1, 0);
    orderPosition_ = 0;
    for (int i = 0; i < count_; ++i)
        order_[size_t(i)] = i;
    // Only swaps are used, so each index still occurs exactly once. With 3 entries and draws 2, 0,
    // 1 the order goes from 0 1 2 to 2 1 0, then 1 2 0, then 1 0 2.
    for (int i = 0; i < count_; ++i)
        std::swap(order_[size_t(i)], order_[size_t(random() % count_)]);
    // A start of -1, as goNext() passes for a new cycle, leaves the shuffled order as it is.
    if (start >= 0 && start < count_) {
        for (int p = 0; p < count_; ++p) {
            if (order_[size_t(p)] == start) {
                std::swap(order_[size_t(p)], order_[0]);
                break;
            }
        }
    }
    applyLastFile();
}

std::optional<int> PlayQueue::stepDecidedByMode() const
{
    if (count_ <= 0)
        return -1;
    // Repeat one is tested before single play, so it wins when both are set.
    if (effectiveRepeatKind() == 1)
        return currentIndex_;
    if (context_.playOrder() == PlayOrderSingle)
        return -1;
    return std::nullopt;
}

int PlayQueue::nextIndex(int* position) const
{
    *position = orderPosition_;
    if (const std::optional<int> decided = stepDecidedByMode())
        return *decided;
    const int repeatKind = effectiveRepeatKind();
    if (isRandom()) {
        const int next = orderAt(orderPosition_ + 1);
        if (next >= 0) {
            *position = orderPosition_ + 1;
            return next;
        }
        // Under a limit the random order starts over even without repeat, because the limit and
        // not the end of the order finishes the session.
        return (repeatKind == 2 || isLimitActive()) ? -2 : -1;
    }
    if (currentIndex_ + 1 < count_)
        return currentIndex_ + 1;
    return repeatKind == 2 ? 0 : -1;
}

int PlayQueue::previousIndex(int* position) const
{
    *position = orderPosition_;
    if (const std::optional<int> decided = stepDecidedByMode())
        return *decided;
    const int repeatKind = effectiveRepeatKind();
    if (isRandom()) {
        // Random orders do not wrap backwards: at position 0 the first entry is returned again
        // with its position unchanged, which goPrevious() reads as not having moved.
        const int previous = orderPosition_ > 0 ? orderPosition_ - 1 : 0;
        *position = previous;
        return orderAt(previous);
    }
    if (currentIndex_ > 0)
        return currentIndex_ - 1;
    return repeatKind == 2 ? count_ - 1 : 0;
}

int PlayQueue::peekIndex(int n) const
{
    if (const std::optional<int> decided = stepDecidedByMode())
        return *decided;
    const int repeatKind = effectiveRepeatKind();
    if (isRandom()) {
        const int index = orderAt(orderPosition_ + 1 + n);
        if (index >= 0)
            return index;
        return repeatKind == 2 ? -2 : -1;
    }
    // With 3 entries, the current one at index 2 and repeat all, n = 0 gives 3 and wraps to 0,
    // while n = 3 gives 6, is still 3 after wrapping and yields -1.
    int index = currentIndex_ + 1 + n;
    if (index < count_)
        return index;
    if (repeatKind != 2)
        return -1;
    index -= count_; // wraps once; a short queue does not wrap twice
    return index < count_ ? index : -1;
}

QString PlayQueue::nextFile() const
{
    int position = 0;
    const int index = nextIndex(&position);
    // Both negative answers give an empty path, so at the end of a random cycle no name is known
    // until goNext() has reshuffled.
    return index < 0 ? QString() : fileAt(index);
}

QString PlayQueue::previousFile() const
{
    int position = 0;
    const int index = previousIndex(&position);
    return index < 0 ? QString() : fileAt(index);
}

// Each pass moves at most one place along the order (or starts a new cycle), so two cycles
// bound the search for an existing file even when the list holds missing files only.
bool PlayQueue::goNext()
{
    SmartPlayState& smartPlay = context_.smartPlayState();
    // The bound also ends repeat one on a missing file, where nextIndex() returns the same entry
    // on every pass.
    for (int passes = 2 * (count_ + 2); passes > 0; --passes) {
        const bool isLimited = isLimitActive();
        if (isLimited) {
            // The limit is checked before the last file and the ordinary step. Reaching it
            // restarts the counters, so a later start begins a new session, and false tells the
            // caller to stop.
            if (smartPlay.isLimitReached()) {
                resetLimit();
                return false;
            }
            // If the last file is due but no longer exists, control falls through to an ordinary
            // step.
            if (smartPlay.isLastFileDue() && lastFileIndex_ >= 0 && smartPlay.lastFileExists()) {
                currentIndex_ = lastFileIndex_;
                const int position = lastFilePosition();
                if (position >= 0)
                    orderPosition_ = position;
                fillCurrent(false);
                return true;
            }
        }
        int position = orderPosition_;
        int index = nextIndex(&position);
        if (index == -2) {
            shuffle(-1);
            position = 0;
            index = orderAt(0);
        }
        if (index < 0)
            return false;
        // The step is stored before the last file is skipped; otherwise the next pass would find
        // the same entry again.
        currentIndex_ = index;
        orderPosition_ = position;
        if (isLimited && index == lastFileIndex_)
            continue;
        fillCurrent(false);
        if (isThere(currentPath))
            return true;
        if (!anyPlayableFileExists())
            return false;
    }
    return false;
}

bool PlayQueue::goPrevious()
{
    for (int passes = 2 * (count_ + 2); passes > 0; --passes) {
        const bool isLimited = isLimitActive();
        int position = orderPosition_;
        int index = previousIndex(&position);
        // Steps back over the last file by moving orderPosition_ along. From position 2 with the
        // last file at 1, it ends with position 0. At the front the position stops changing, which
        // ends the loop.
        while (isLimited && index >= 0 && index == lastFileIndex_ && position != orderPosition_) {
            orderPosition_ = position;
            index = previousIndex(&position);
        }
        if (index < 0)
            return false;
        const bool hasMoved = index != currentIndex_ || position != orderPosition_;
        currentIndex_ = index;
        orderPosition_ = position;
        // The file is tested before fillCurrent(), so missing entries passed on the way leave
        // currentPath and the media records untouched.
        if (isThere(fileAt(index))) {
            fillCurrent(false);
            return true;
        }
        // At the first entry previous stays put: a missing file there has nowhere to go.
        if (!hasMoved || !anyFileExists())
            return false;
    }
    return false;
}

int PlayQueue::lastFilePosition() const
{
    if (lastFileIndex_ < 0)
        return -1;
    for (int p = 0; p < count_ && p < int(order_.size()); ++p) {
        if (order_[size_t(p)] == lastFileIndex_)
            return p;
    }
    return -1;
}

int PlayQueue::indexOfFile(const QString& path) const
{
    for (int p = 0; p < count_ && p < int(order_.size()); ++p) {
        // If a path is listed twice, the entry that comes first in the order is found, not the
        // first in the list.
        if (fileAt(order_[size_t(p)]) == path)
            return p;
    }
    return -1;
}

void PlayQueue::moveUpcomingToNext(int n)
{
    if (!isRandom() || n < 0)
        return;
    const int to = orderPosition_ + 1;
    const int from = to + n;
    if (from >= count_ || from >= int(order_.size()))
        return;
    const int moved = order_[size_t(from)];
    // Shifts from the back so that no entry is overwritten before it is copied. At position 0 with
    // n = 2, the order 3 0 4 1 2 becomes 3 1 0 4 2.
    for (int p = from; p > to; --p)
        order_[size_t(p)] = order_[size_t(p - 1)];
    order_[size_t(to)] = moved;
}

void PlayQueue::resetLimit()
{
    context_.smartPlayState().start();
    removeAppendedLastFile();
}

void PlayQueue::applyLastFile()
{
    if (isAppended_)
        return;
    lastFileIndex_ = -1;
    const QString lastFile = context_.smartPlayState().lastFile();
    if (!isLimitActive() || lastFile.isEmpty())
        return;
    const int found = files.indexOf(lastFile);
    if (found >= 0) {
        // When the last file is the only entry it is not marked, since skipping it would leave
        // nothing to play.
        if (count_ > 1)
            lastFileIndex_ = found;
        return;
    }
    // Without an order there is no queue to extend yet; the next start applies it.
    if (order_.empty())
        return;
    files.append(lastFile);
    isAppended_ = true;
    appendedPath_ = lastFile;
    // The old count is the new entry's index. With 3 files the appended one gets index 3 and order
    // slot 3, count_ becomes 4 and the order grows to 5 slots to keep its spare.
    lastFileIndex_ = count_;
    if (order_.size() < size_t(count_) + 1)
        order_.resize(size_t(count_) + 1, 0);
    order_[size_t(count_)] = count_;
    ++count_;
    if (order_.size() < size_t(count_) + 1)
        order_.resize(size_t(count_) + 1, 0);
}

void PlayQueue::removeAppendedLastFile()
{
    if (!isAppended_)
        return;
    isAppended_ = false;
    // The list may have been replaced since the append: remove only what was appended.
    if (!files.isEmpty() && files.last() == appendedPath_)
        files.removeLast();
    appendedPath_.clear();
    count_ = files.size();
    // Dropping the appended fourth file leaves a count of 3, so index 3 no longer names an entry
    // and is cleared.
    if (lastFileIndex_ >= count_)
        lastFileIndex_ = -1;
}

int PlayQueue::minOfThree(const int values[3])
{
    int smallest = 0;
    for (int i = 1; i < 3; ++i) {
        // The result is a position, not a value, and the strict comparison lets the earliest of
        // equal values win: 4, 2, 2 gives 1.
        if (values[i] < values[smallest])
            smallest = i;
    }
    return smallest;
}
