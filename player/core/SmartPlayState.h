// Smartplay: the random play order with a limit (a number of tunes, minutes from the start or a
// time of day) and an optional last file played as the final tune, so that it ends at the limit.
// GlobalObj owns the one SmartPlayState (configuration group "Random2"); the play queue asks it
// when to jump to the last file and when to stop, the playback engine counts tunes and tests
// the time limit on its 200 ms tick. Times are whole seconds since 1970 from an injectable
// clock. Qt thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SmartPlayState {
public:
    using Clock = std::function<long long()>; // seconds since 1970
    using TimeOfDay = std::function<int()>; // local seconds since midnight, 0..86399

    SmartPlayState();

    // Tests replace the clocks; an empty function restores the system clock.
    void setClock(Clock now, TimeOfDay timeOfDay);
    long long now() const;
    int timeOfDay() const;

    QStringList upcomingTitles; // the playing view's upcoming titles in random modes

    int limitType() const { return limitType_; }
    void setLimitType(int type); // out-of-range types become 0 (off)
    int limitNum() const { return limitNum_; }
    void setLimitNum(int number) { limitNum_ = number; }
    QString lastFile() const { return lastFile_; }
    QString lastFileTitle() const { return lastFileTitle_; }
    int lastFileTime() const { return lastFileTime_; }
    int playedCount() const { return played_; }
    long long endTime() const { return endTime_; }

    // An empty path means no last file.
    void setLastFile(const QString& path, const QString& title, int seconds);

    // Limit type not 0 and the play order (PlayOrderMode) Smartplay.
    bool isActive(int playOrder) const;
    // Restarts the counters (and the end time of a time limit).
    void start();
    // A tune of `seconds` play time has started.
    void countPlayed(int seconds);
    bool isLimitReached() const;
    // True once when the last file must come next; marks it taken.
    bool isLastFileDue();
    // The last file has been chosen as the next tune since the counters last restarted.
    bool isLastFileTaken() const { return isTaken_; }
    // For the playing view: the last file is the next tune of a tune limit.
    bool isLastFileNext(bool isStopped) const;
    // False with no last file or once it was found missing (which is then remembered).
    bool lastFileExists();
    bool isTimeUp();
    bool isLastFileTime();

private:
    Clock clock_;
    TimeOfDay timeOfDay_;

    int limitType_ = 0;
    int limitNum_ = 0; // type 1 tunes; type 2 seconds; type 3 seconds after midnight
    QString lastFile_;
    QString lastFileTitle_;
    int lastFileTime_ = 0; // seconds
    int remaining_ = 0; // working copy of lastFileTime_; -1 past its point, 0 once due by time
    int currentTime_ = 0; // play time of the tune being played
    int played_ = 0; // type 1 tunes started; type 2 seconds of the tunes started
    long long endTime_ = 0;
    bool isPending_ = false; // one-shot mark between the two time tests
    bool isDueByTime_ = false;
    bool isTaken_ = false;
    bool isMissing_ = false;
};
