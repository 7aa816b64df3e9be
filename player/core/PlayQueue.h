// The tunes the playback engine steps through: the paths taken from the browser when a tune is
// chosen, the current entry with its MediaInfo and CodecInfo, the elapsed seconds and, for the
// random play orders, a shuffled order. Decides the next and previous tune for every
// PlayOrderMode, reshuffles at the end of a cycle, keeps the Smartplay last file in the list and
// builds the upcoming titles of the playing view. Owned by GlobalObj, which it follows through the
// PlayQueueContext it is made with. Qt thread only.
#pragma once

#include "plugins/api/MediaInfo.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class SmartPlayState;

// The player state a queue follows without owning it: the play order, the Smartplay state and
// whether the playing view shows the next titles. Read on every step, so a change applies at
// the next one. GlobalObj provides it for the queue it owns, and outlives that queue.
class LibraryServices;

class PlayQueueContext {
public:
    virtual int playOrder() const = 0; // PlayOrderMode
    // 0 none, 1 repeat one, 2 repeat all (Smartplay repeats all when its "Repeat" is set).
    virtual int repeatKind() const = 0;
    // The next-title preference is on.
    virtual bool isNextTitleOn() const = 0;
    // ... and the playing view shows the next titles now.
    virtual bool isNextTitleActive() const = 0;
    virtual SmartPlayState& smartPlayState() = 0;
    // Where tune records and titles come from.
    virtual LibraryServices& libraryServices() = 0;

protected:
    ~PlayQueueContext() = default;
};

class PlayQueue {
public:
    // Returns a non-negative pseudo-random number, as rand() does.
    using RandomSource = std::function<int()>;

    explicit PlayQueue(PlayQueueContext& context);

    // Tests inject a deterministic source; an empty function restores rand() (seeded with the
    // milliseconds since midnight when the queue was made).
    void setRandomSource(RandomSource source);

    // Paths of the queue in the browser's order. Fill, then setStartIndex().
    QStringList files;

    // The current entry.
    QString currentPath; // empty when nothing is loaded
    QFileInfo currentFile;
    MediaInfo mediaInfo;
    CodecInfo codecInfo; // its frequency is the output rate
    int length = 0; // seconds, the current entry's play time (negative when unknown)
    int elapsed = 0; // seconds played of the current entry (resume position)
    int markedLine = 0; // marked next-title line of the playing view
    bool lastFileIsNext = false; // written by the playing view

    // Starts the queue at `index` (0 when out of range); false when nothing can play.
    bool setStartIndex(int index);
    bool goNext();
    bool goPrevious();
    // The index that next / previous would reach (-1 none, -2 a new random cycle), and its
    // order position.
    int nextIndex(int* position) const;
    int previousIndex(int* position) const;
    // Index of the n-th upcoming entry (n = 0 the next one), -1 none, -2 a new random cycle.
    int peekIndex(int n) const;
    QString nextFile() const;
    QString previousFile() const;
    // 0 when the current file does not exist; else the order position in a random mode and the
    // current index otherwise.
    int currentIndex() const;
    int count() const { return count_; }
    int rawCurrentIndex() const { return currentIndex_; }
    int orderPosition() const { return orderPosition_; }
    int lastFileIndex() const { return lastFileIndex_; }
    bool isLastFileAppended() const { return isAppended_; }
    // The order (count() entries, plus the slot of an appended last file).
    const std::vector<int>& order() const { return order_; }
    bool currentFileExists() const;
    bool anyFileExists() const;

    void shuffle(int start);
    void allocOrder(int start);
    // Order position that holds the last-file index, -1 if none.
    int lastFilePosition() const;
    // Order position whose entry has this path, -1 if none.
    int indexOfFile(const QString& path) const;
    // Random modes: the entry n places after the next one becomes the next one.
    void moveUpcomingToNext(int n);
    // Restarts the Smartplay counters and drops an appended last file.
    void resetLimit();
    void applyLastFile();
    void removeAppendedLastFile();
    int effectiveRepeatKind() const;

    // The playing view's next-title texts: "n:" and the title in the linear orders; the title,
    // a TAB and the order position in the random orders. Empty unless next titles are shown.
    QStringList upcomingTitles();
    // Random orders: upcoming entry i becomes the next one to play.
    void refreshUpcoming(int i);
    static int minOfThree(const int values[3]);

private:
    bool isRandom() const;
    bool isLimitActive() const; // Smartplay with a limit, in a random mode
    int random(); // non-negative
    int orderAt(int position) const; // -1 outside the order
    // A step's answer when the mode alone decides it, in either direction: none (-1) in an empty
    // queue or in single play, the current entry while one tune repeats. Empty when the step has
    // to be taken.
    std::optional<int> stepDecidedByMode() const;
    QString fileAt(int index) const; // empty outside the list
    void fillCurrent(bool makeCurrent);
    bool anyPlayableFileExists() const;
    QString titleOf(const QString& path) const;
    QString artistOf(const QString& path) const;
    void buildRandomUpcoming(QStringList& titles);

    PlayQueueContext& context_;
    RandomSource random_;
    int currentIndex_ = 0;
    int count_ = 0;
    int orderPosition_ = 0;
    int lastFileIndex_ = -1;
    bool isAppended_ = false;
    QString appendedPath_; // the path appended while isAppended_
    std::vector<int> order_; // permutation of 0..count-1, plus the appended last file's slot
};
