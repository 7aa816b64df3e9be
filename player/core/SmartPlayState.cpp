// Smartplay limit, counters and the last file.
#include "player/core/SmartPlayState.h"

#include "platform/LocalFiles.h"
#include "player/core/PlayerTypes.h"

#include <QFile>
#include <QTime>

#include <ctime>

// Keeps the counters and end time of a limited play and answers from them when the last file is
// due and when to stop. The end time is computed only in start(), so a changed time limit takes
// effect with the next start(). For a time limit, isLastFileTime() asks isTimeUp() and leaves
// either isDueByTime_ for isLastFileDue() or isPending_ for the next isTimeUp().
SmartPlayState::SmartPlayState()
{
    setClock({}, {});
}

void SmartPlayState::setClock(Clock now, TimeOfDay timeOfDay)
{
    // Calling an empty std::function throws, so an empty argument is replaced by the system clock
    // here and now() and timeOfDay() need no check.
    clock_ = now ? std::move(now) : Clock([] { return static_cast<long long>(std::time(nullptr)); });
    timeOfDay_ = timeOfDay ? std::move(timeOfDay)
                           : TimeOfDay([] { return QTime::currentTime().msecsSinceStartOfDay() / 1000; });
}

long long SmartPlayState::now() const
{
    return clock_();
}

int SmartPlayState::timeOfDay() const
{
    return timeOfDay_();
}

void SmartPlayState::setLimitType(int type)
{
    limitType_ = (type >= SmartplayLimitOff && type < SmartplayLimitTypeCount) ? type : SmartplayLimitOff;
}

void SmartPlayState::setLastFile(const QString& path, const QString& title, int seconds)
{
    lastFile_ = path.isNull() ? QLatin1String("") : path;
    lastFileTitle_ = title;
    lastFileTime_ = seconds;
    remaining_ = seconds;
}

bool SmartPlayState::isActive(int playOrder) const
{
    return limitType_ != SmartplayLimitOff && playOrder == PlayOrderSmartplay;
}

void SmartPlayState::start()
{
    played_ = 0;
    isDueByTime_ = false;
    isTaken_ = false;
    isMissing_ = false;
    remaining_ = lastFileTime_;
    if (limitType_ == SmartplayLimitMinutes) {
        endTime_ = now() + limitNum_;
    } else if (limitType_ == SmartplayLimitTimeOfDay) {
        const int secondsOfDay = timeOfDay();
        // The clock less the seconds of the day is today's midnight. At 23:00 (82800) with a limit
        // of 01:00 (3600) the sum lies 22 hours back, and the added day puts it two hours ahead.
        endTime_ = now() - secondsOfDay + limitNum_;
        if (limitNum_ < secondsOfDay)
            endTime_ += 86400; // the time of day is tomorrow's
    }
}

void SmartPlayState::countPlayed(int seconds)
{
    switch (limitType_) {
    case SmartplayLimitTunes:
        ++played_;
        break;
    case SmartplayLimitMinutes:
        currentTime_ = seconds;
        played_ += seconds;
        break;
    case SmartplayLimitTimeOfDay:
        currentTime_ = seconds;
        break;
    default:
        break;
    }
}

bool SmartPlayState::isLimitReached() const
{
    switch (limitType_) {
    case SmartplayLimitTunes:
        return played_ >= limitNum_;
    case SmartplayLimitMinutes:
    case SmartplayLimitTimeOfDay:
        return now() >= endTime_ - 1;
    default:
        return false;
    }
}

bool SmartPlayState::isLastFileDue()
{
    if (lastFile_.isEmpty() || isTaken_)
        return false;
    // The last file is itself one of the counted tunes: with a limit of 5 it is due once 4 have
    // started. For time limits, -1 is what isTimeUp() leaves once the starting point has come.
    bool isDue = false;
    if (limitType_ == SmartplayLimitTunes)
        isDue = played_ >= limitNum_ - 1;
    else if (limitType_ == SmartplayLimitMinutes || limitType_ == SmartplayLimitTimeOfDay)
        isDue = remaining_ == -1 || isDueByTime_;
    if (isDue)
        isTaken_ = true;
    return isDue;
}

bool SmartPlayState::isLastFileNext(bool isStopped) const
{
    return !lastFile_.isEmpty() && !isTaken_ && limitType_ == SmartplayLimitTunes
        && limitNum_ == played_ + 1 + (isStopped ? 1 : 0);
}

bool SmartPlayState::lastFileExists()
{
    if (lastFile_.isEmpty() || isMissing_)
        return false;
    const platform::FileKind kind = platform::fileStatus(lastFile_).kind;
    if (kind != platform::FileKind::Missing && kind != platform::FileKind::Inaccessible)
        return true;
    // Only a failure is remembered, until start(); a file that was found is looked up again at the
    // next call.
    isMissing_ = true;
    return false;
}

// The time tests run on every tick of the engine (five a second), so each test allows a window of
// two seconds around its point instead of an exact second.
bool SmartPlayState::isTimeUp()
{
    if (isPending_) {
        isPending_ = false;
        return true;
    }
    if (limitType_ != SmartplayLimitMinutes && limitType_ != SmartplayLimitTimeOfDay)
        return false;
    long long current = now();
    const long long end = endTime_;
    const int formerRemaining = remaining_;
    const long long lastFileSpan = remaining_ == -1 ? 0 : remaining_;
    // Zero when the last file must start to finish at the end time: with an end of 1000 and 180
    // seconds to play, that is at 820.
    const long long sinceLastFilePoint = current + lastFileSpan - end;
    if (sinceLastFilePoint >= 0 && sinceLastFilePoint <= 2) {
        remaining_ = -1;
        return false;
    }
    if (remaining_ == -1 && !isMissing_)
        current -= 2;
    if (current >= end - lastFileSpan - 2) {
        remaining_ = -1;
        // With the same numbers this is reached at 818. A missing file answers false here, so that
        // play goes on towards the end time.
        if (lastFileTime_ > 0 && formerRemaining > 0)
            return lastFileExists();
        return true;
    }
    return false;
}

bool SmartPlayState::isLastFileTime()
{
    if (isDueByTime_ || !isTimeUp())
        return false;
    if ((limitType_ == SmartplayLimitMinutes || limitType_ == SmartplayLimitTimeOfDay)
        && now() >= endTime_ - lastFileTime_ - 1 && lastFileExists() && !isPending_) {
        isDueByTime_ = true;
        remaining_ = 0;
        return true;
    }
    // isTimeUp() has already set remaining_ to -1 and might not answer true again, so the mark
    // makes its next call do so. In the example it passes at 818 but the last file is accepted
    // from 819; the mark bridges that second.
    isPending_ = true;
    return false;
}
