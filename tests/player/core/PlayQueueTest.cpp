// Play orders of the play queue on real (temporary) files, with an injected random source.
#include "player/core/PlayQueue.h"

#include "tests/support/player/CoreTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// A small linear congruential generator, so that orders do not depend on the C library.
PlayQueue::RandomSource lcg(unsigned seed)
{
    // The mutable capture keeps the running state inside the closure, so two sources built from
    // one seed give the same sequence. Unsigned arithmetic wraps without undefined behaviour, and
    // the shift and mask keep the result in 0..32767, so it stays non-negative as an int.
    return [state = seed]() mutable {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7fff);
    };
}

// Each test gets a fresh fixture: a temporary home, a scope with its own global state, and a queue
// bound to that state. Tests steer the queue through scope.global and queue.files and then read
// back positions, paths and titles.
class PlayQueueTest : public ::testing::Test {
protected:
    // Reseeding with the same value before each test makes its shuffles repeatable.
    void SetUp() override { queue.setRandomSource(lcg(7)); }

    // Files t0..t(n-1) in the temporary home, all existing.
    QStringList makeFiles(int n)
    {
        // The names depend only on n, so calling this again yields the same paths and brings back
        // files that an earlier step removed. Several tests rely on that when they start over
        // inside one body.
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << home.touch(QStringLiteral("music/t%1.tst").arg(i));
        return paths;
    }
    // Mode and files have to be in place before setStartIndex, since that call builds the play
    // order from them. A failed ASSERT here leaves only this helper, not the calling test, and it
    // needs the void return type.
    void start(int mode, int n, int startIndex)
    {
        scope.global->playOrderMode = mode;
        queue.files = makeFiles(n);
        ASSERT_TRUE(queue.setStartIndex(startIndex));
    }
    QString nameOf(const QString& path) const { return QFileInfo(path).completeBaseName(); }

    // Members are constructed in this order and destroyed in reverse. The queue takes
    // *scope.global, so scope has to stay declared above it.
    TempHome home;
    GlobalScope scope;
    PlayQueue queue { *scope.global };
};

// One move from a given start in a five-entry queue. Where result is false the index equals
// startIndex: a refused move leaves the current entry alone.
struct LinearCase {
    int mode;
    bool isNext;
    int startIndex;
    bool result;
    int index; // the current entry afterwards
    const char* name;
};

// With five entries the last index is 4. Repeat all therefore goes from 4 to 0 on next and from 0
// to 4 on previous. Normal order is not symmetric at its ends: next at 4 is refused, while
// previous at 0 succeeds and stays at 0.
const LinearCase linearCases[] = {
    { PlayOrderNormal, true, 0, true, 1, "normal next from first" },
    { PlayOrderNormal, true, 2, true, 3, "normal next from middle" },
    { PlayOrderNormal, true, 4, false, 4, "normal next at last stops" },
    { PlayOrderNormal, false, 0, true, 0, "normal previous at first stays" },
    { PlayOrderNormal, false, 2, true, 1, "normal previous from middle" },
    { PlayOrderNormal, false, 4, true, 3, "normal previous from last" },
    { PlayOrderRepeatAll, true, 4, true, 0, "repeat all next wraps" },
    { PlayOrderRepeatAll, true, 2, true, 3, "repeat all next from middle" },
    { PlayOrderRepeatAll, false, 0, true, 4, "repeat all previous wraps" },
    { PlayOrderRepeatOne, true, 2, true, 2, "repeat one next stays" },
    { PlayOrderRepeatOne, false, 2, true, 2, "repeat one previous stays" },
    { PlayOrderRepeatOne, true, 4, true, 4, "repeat one next at last stays" },
    { PlayOrderSingle, true, 2, false, 2, "play one next ends" },
    { PlayOrderSingle, false, 2, false, 2, "play one previous ends" },
};

TEST_F(PlayQueueTest, LinearOrdersMoveAsTheirModeSays)
{
    for (const LinearCase& c : linearCases) {
        SCOPED_TRACE(c.name);
        start(c.mode, 5, c.startIndex);
        EXPECT_EQ(queue.rawCurrentIndex(), c.startIndex);
        const bool result = c.isNext ? queue.goNext() : queue.goPrevious();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(queue.rawCurrentIndex(), c.index);
        // The path is compared only after a successful move; the table makes no claim about
        // currentPath when the move is refused.
        if (result) {
            EXPECT_EQ(queue.currentPath, queue.files.at(c.index));
        }
    }
}

TEST_F(PlayQueueTest, StartIndexOutOfRangeStartsAtFirstAndEmptyQueueRefuses)
{
    // Index 7 does not exist among five entries. The start still succeeds, because start() asserts
    // it, and falls back to entry 0.
    start(PlayOrderNormal, 5, 7);
    EXPECT_EQ(queue.rawCurrentIndex(), 0);
    EXPECT_EQ(queue.length, 100);
    EXPECT_EQ(queue.elapsed, 0);
    // The queue had already started, so this covers a list emptied under a live position: start
    // and both moves refuse, and peekIndex answers -1 rather than an old index.
    queue.files.clear();
    EXPECT_FALSE(queue.setStartIndex(0));
    EXPECT_FALSE(queue.goNext());
    EXPECT_FALSE(queue.goPrevious());
    EXPECT_EQ(queue.peekIndex(0), -1);
}

TEST_F(PlayQueueTest, RandomCyclePlaysEveryEntryOnceStartFirstThenEndsOrReshuffles)
{
    for (int mode : { PlayOrderRandom, PlayOrderRandomRepeat }) {
        SCOPED_TRACE(mode);
        start(mode, 6, 2);
        // The start entry is recorded by hand, since goNext reports only the entries after it.
        QList<int> played { queue.rawCurrentIndex() };
        EXPECT_EQ(played.first(), 2);
        // The position is tested before goNext is called. At position 5, the last of six, the loop
        // ends without another move, which in repeat mode would already begin a new cycle and add
        // a seventh entry.
        while (queue.orderPosition() < 5 && queue.goNext())
            played << queue.rawCurrentIndex();
        QList<int> sorted = played;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (QList<int> { 0, 1, 2, 3, 4, 5 }));
        // Two different negative answers at the end of the order: -1 when nothing follows, -2 when
        // a move would go on into a new cycle. Neither is a valid file index, so callers must
        // check the sign before using it.
        EXPECT_EQ(queue.peekIndex(0), mode == PlayOrderRandom ? -1 : -2);
        if (mode == PlayOrderRandom) {
            EXPECT_FALSE(queue.goNext());
        } else {
            ASSERT_TRUE(queue.goNext());
            EXPECT_EQ(queue.orderPosition(), 0);
            // The new cycle's first entry is whatever the new order holds at position 0; the test
            // does not tie it to the old start.
            EXPECT_EQ(queue.rawCurrentIndex(), queue.order()[0]);
        }
    }
}

TEST_F(PlayQueueTest, ShuffleAlwaysPutsTheStartFirst)
{
    start(PlayOrderRandom, 9, 0);
    // Seeds 1 to 59 taken modulo 9 reach each start index from 0 to 8 at least six times, each
    // time with a different random sequence. Seed 10, for instance, starts at entry 1.
    for (unsigned seed = 1; seed < 60; ++seed) {
        queue.setRandomSource(lcg(seed));
        const int startIndex = int(seed % 9);
        queue.shuffle(startIndex);
        EXPECT_EQ(queue.order()[0], startIndex);
        // A set drops duplicates, so nine members among the first nine positions mean that no
        // entry is repeated.
        QSet<int> seen(queue.order().begin(), queue.order().begin() + 9);
        EXPECT_EQ(seen.size(), 9);
    }
}

TEST_F(PlayQueueTest, RandomPreviousWalksBackAndStopsAtTheFirstPosition)
{
    // Entry 3 sits at position 0. Two moves forward reach position 2, the first move back gives 1,
    // the second 0, and the third stays at 0 yet still returns true.
    start(PlayOrderRandom, 5, 3);
    ASSERT_TRUE(queue.goNext());
    ASSERT_TRUE(queue.goNext());
    ASSERT_TRUE(queue.goPrevious());
    EXPECT_EQ(queue.orderPosition(), 1);
    EXPECT_EQ(queue.rawCurrentIndex(), queue.order()[1]);
    ASSERT_TRUE(queue.goPrevious());
    ASSERT_TRUE(queue.goPrevious());
    EXPECT_EQ(queue.orderPosition(), 0);
    EXPECT_EQ(queue.rawCurrentIndex(), 3);
}

TEST_F(PlayQueueTest, OrderLookupsAndMovingAnUpcomingEntryForward)
{
    start(PlayOrderRandom, 6, 4);
    // A copy is needed here, because moveUpcomingToNext rearranges the order that the later checks
    // compare against.
    const std::vector<int> before = queue.order();
    EXPECT_EQ(queue.nextFile(), queue.files.at(before[1]));
    EXPECT_EQ(queue.previousFile(), queue.files.at(4)); // at the first position previous stays
    // The answer is a position in the play order, not an index into files: the file at before[3]
    // is found at 3, whatever its own index is.
    EXPECT_EQ(queue.indexOfFile(queue.files.at(before[3])), 3);
    EXPECT_EQ(queue.indexOfFile(QStringLiteral("/not/queued")), -1);
    // The argument counts from the entry that plays next, so 0 would mean position 1. With the
    // current tune at position 0, 2 means position 3. The entries between shift back by one and
    // keep their sequence; position 4 and later are untouched.
    queue.moveUpcomingToNext(2); // the entry at position 3 comes next; 1 and 2 move back
    EXPECT_EQ(queue.order()[1], before[3]);
    EXPECT_EQ(queue.order()[2], before[1]);
    EXPECT_EQ(queue.order()[3], before[2]);
    EXPECT_EQ(queue.order()[4], before[4]);
    queue.moveUpcomingToNext(10); // past the order: nothing moves
    EXPECT_EQ(queue.order()[1], before[3]);
    // currentIndex gives the order position here, 0, although the file index of the current tune
    // is 4.
    EXPECT_EQ(queue.currentIndex(), 0);
    // Deleting the current file does not change the reported position; existence matters when the
    // queue moves.
    QFile::remove(queue.currentPath);
    EXPECT_EQ(queue.currentIndex(), 0);
    ASSERT_TRUE(queue.goNext());
    EXPECT_EQ(queue.currentIndex(), 1); // the order position in a random mode
}

// Missing files must never make a move loop forever.
TEST_F(PlayQueueTest, MissingFilesEndTheMoveInsteadOfLooping)
{
    start(PlayOrderNormal, 4, 1);
    QFile::remove(queue.files.at(0));
    EXPECT_FALSE(queue.goPrevious()); // the first entry is missing and previous stays there

    // Starting again recreates the removed files, so each block below begins with a full set.
    // Repeat one has just a single candidate, and once that is missing the move has to give up.
    start(PlayOrderRepeatOne, 3, 1);
    QFile::remove(queue.files.at(1));
    EXPECT_FALSE(queue.goNext());

    // Both directions wrap in this mode, so with every file gone only a bound on the search can
    // end it.
    start(PlayOrderRepeatAll, 4, 2);
    for (const QString& path : queue.files)
        QFile::remove(path);
    EXPECT_FALSE(queue.goNext());
    EXPECT_FALSE(queue.goPrevious());

    // Entries 1 to 3 are missing and entry 0 is current. The search runs off the end of the order,
    // goes into a new cycle and comes back to entry 0, which counts as a successful move.
    start(PlayOrderRandomRepeat, 4, 0);
    for (int i = 1; i < 4; ++i)
        QFile::remove(queue.files.at(i));
    ASSERT_TRUE(queue.goNext()); // only the first exists: a new cycle finds it again
    EXPECT_EQ(queue.rawCurrentIndex(), 0);
}

TEST_F(PlayQueueTest, MissingEntrySkippedToNextExisting)
{
    // From 0, next passes over missing entry 1 and lands on 2. From 2, previous meets the same gap
    // and continues in its own direction to 0.
    start(PlayOrderNormal, 5, 0);
    QFile::remove(queue.files.at(1));
    ASSERT_TRUE(queue.goNext());
    EXPECT_EQ(queue.rawCurrentIndex(), 2);
    ASSERT_TRUE(queue.goPrevious()); // previous lands on the missing one, then goes on back
    EXPECT_EQ(queue.rawCurrentIndex(), 0);
}

// --- Smartplay ---------------------------------------------------------------------------

class SmartplayQueueTest : public PlayQueueTest {
protected:
    SmartPlayState& smart() { return scope.global->smartPlay; }

    // What the playback engine does when a tune starts.
    void started(QStringList& log)
    {
        smart().countPlayed(queue.length);
        log << nameOf(queue.currentPath);
    }
};

TEST_F(SmartplayQueueTest, TuneLimitPlaysFourTunesThenTheAppendedLastFileThenStops)
{
    // A limit of five tunes includes the last file: t3, three other tunes, then final. As final is
    // not among the ten files, the queue appends it and the list grows to 11.
    scope.global->playOrderMode = PlayOrderSmartplay;
    const QString last = home.touch(QStringLiteral("music/final.tst"));
    smart().setLimitType(SmartplayLimitTunes);
    smart().setLimitNum(5);
    smart().setLastFile(last, QStringLiteral("final"), 100);
    queue.files = makeFiles(10);
    // The limit is reset before the start so that the run begins with fresh counters.
    queue.resetLimit();
    ASSERT_TRUE(queue.setStartIndex(3));
    EXPECT_EQ(queue.files.size(), 11);
    EXPECT_TRUE(queue.isLastFileAppended());
    EXPECT_EQ(queue.files.count(last), 1);

    QStringList log;
    started(log);
    while (queue.goNext())
        started(log);
    // Five log entries and five distinct names together show that no tune was repeated on the way
    // to the last file.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log.first(), QStringLiteral("t3"));
    EXPECT_EQ(log.last(), QStringLiteral("final"));
    EXPECT_EQ(log.count(QStringLiteral("final")), 1);
    EXPECT_EQ(QSet<QString>(log.begin(), log.end()).size(), 5);
    // The stop restarted the counters and dropped the appended last file.
    EXPECT_EQ(smart().playedCount(), 0);
    EXPECT_EQ(queue.files.size(), 10);
    EXPECT_FALSE(queue.isLastFileAppended());
}

TEST_F(SmartplayQueueTest, LastFileAppendedOnceAcrossReshuffles)
{
    scope.global->playOrderMode = PlayOrderSmartplay;
    const QString last = home.touch(QStringLiteral("music/final.tst"));
    // 600 seconds are far from used up while nothing plays, so the limit cannot interfere with the
    // reshuffles.
    smart().setLimitType(SmartplayLimitMinutes);
    smart().setLimitNum(600);
    smart().setLastFile(last, QStringLiteral("final"), 100);
    queue.files = makeFiles(4);
    ASSERT_TRUE(queue.setStartIndex(0));
    for (int i = 0; i < 3; ++i) {
        // Here -1 stands for no chosen start entry. Each reshuffle must reuse the appended entry
        // instead of adding another, so the count stays at four files plus one.
        queue.shuffle(-1);
        EXPECT_EQ(queue.files.count(last), 1);
        EXPECT_EQ(queue.count(), 5);
        // lastFilePosition is a place in the order. Looked up there, the order gives file index 4,
        // the slot just after t0..t3.
        EXPECT_EQ(queue.order()[size_t(queue.lastFilePosition())], 4);
    }
}

TEST_F(SmartplayQueueTest, TuneLimitWithTheLastFileInTheList)
{
    scope.global->playOrderMode = PlayOrderSmartplay;
    queue.files = makeFiles(8);
    smart().setLimitType(SmartplayLimitTunes);
    smart().setLimitNum(3);
    // The last file is already entry 5 of the list, so nothing is appended and the queue has to
    // hold that entry back until the third and final tune.
    smart().setLastFile(queue.files.at(5), QStringLiteral("t5"), 100);
    queue.resetLimit();
    ASSERT_TRUE(queue.setStartIndex(0));
    EXPECT_FALSE(queue.isLastFileAppended());
    EXPECT_EQ(queue.lastFileIndex(), 5);
    QStringList log;
    started(log);
    while (queue.goNext())
        started(log);
    // Putting log.at(1) on both sides leaves the middle tune open, since it depends on the
    // shuffle. The next check then rules out that t5 was played early.
    EXPECT_EQ(log, (QStringList { QStringLiteral("t0"), log.at(1), QStringLiteral("t5") }));
    EXPECT_NE(log.at(1), QStringLiteral("t5"));
}

TEST_F(SmartplayQueueTest, DeletedLastFileIsNeverJumpedTo)
{
    scope.global->playOrderMode = PlayOrderSmartplay;
    smart().setLimitType(SmartplayLimitTunes);
    smart().setLimitNum(3);
    // This path is set but the file is not created. The limit of three tunes still holds, and the
    // slot meant for the last file goes to a tune from the list.
    smart().setLastFile(home.path() + QStringLiteral("/music/gone.tst"), QStringLiteral("gone"), 100);
    queue.files = makeFiles(6);
    queue.resetLimit();
    ASSERT_TRUE(queue.setStartIndex(0));
    QStringList log;
    started(log);
    while (queue.goNext())
        started(log);
    EXPECT_EQ(log.size(), 3);
    EXPECT_FALSE(log.contains(QStringLiteral("gone")));
}

TEST_F(SmartplayQueueTest, OnlyTheLastFileExistingEndsInsteadOfLooping)
{
    scope.global->playOrderMode = PlayOrderSmartplay;
    const QString last = home.touch(QStringLiteral("music/final.tst"));
    // Both kinds of limit are tried, as they decide in different ways when the last file is due.
    // The limits are 5 tunes and 600 seconds.
    for (int type : { SmartplayLimitTunes, SmartplayLimitMinutes }) {
        SCOPED_TRACE(type);
        smart().setLimitType(type);
        smart().setLimitNum(type == SmartplayLimitTunes ? 5 : 600);
        smart().setLastFile(last, QStringLiteral("final"), 100);
        queue.resetLimit();
        // Assigning the list anew discards entries left from the previous pass, and makeFiles
        // recreates the files removed there.
        queue.files = makeFiles(4);
        for (int i = 0; i < 4; ++i)
            QFile::remove(queue.files.at(i));
        // An existing last file is not enough to start with: when no listed tune can be played,
        // the start itself is refused.
        EXPECT_FALSE(queue.setStartIndex(0));
        EXPECT_FALSE(queue.goNext());
    }
}

// The engine's 200 ms tick in Smartplay with a time limit, on a fake clock.
struct TickRun {
    QStringList names;
    QList<long long> startSeconds;
    long long stopSecond = -1;
};

// nowMs is a reference to the variable that the caller's clock lambda reads, so advancing it here
// moves the time seen by SmartPlayState too. limitMs is in the same units and bounds the loop
// should the queue never stop.
TickRun runTicks(PlayQueue& queue, SmartPlayState& smart, long long& nowMs, long long limitMs)
{
    TickRun run;
    long long tuneStartMs = nowMs;
    long long fadeEndMs = -1;
    // Runs for the first tune and after each successful move. Clearing fadeEndMs matters: a
    // leftover value would lie in the past and end the new tune at the next tick.
    const auto started = [&] {
        smart.countPlayed(queue.length);
        run.names << QFileInfo(queue.currentPath).completeBaseName();
        run.startSeconds << nowMs / 1000;
        tuneStartMs = nowMs;
        fadeEndMs = -1;
    };
    // The caller has already chosen the first tune with setStartIndex, so it is counted without a
    // goNext.
    started();
    while (nowMs < limitMs) {
        nowMs += 200;
        bool goNext = false;
        // The order of these cases matters. A running fade is left to finish, 4000 ms or 20 ticks,
        // before anything else is asked. Time for the last file cuts the current tune at once,
        // with no fade. Only then does the overall limit start a fade, and a tune's natural end
        // comes last.
        if (fadeEndMs >= 0)
            goNext = nowMs >= fadeEndMs;
        else if (smart.isLastFileTime())
            goNext = true;
        else if (smart.isTimeUp())
            fadeEndMs = nowMs + 4000;
        else
            goNext = nowMs - tuneStartMs >= queue.length * 1000LL;
        if (goNext) {
            // A refusal is the queue's way of ending the run; the whole second is noted, with the
            // fraction cut off.
            if (!queue.goNext()) {
                run.stopSecond = nowMs / 1000;
                return run;
            }
            started();
        }
    }
    return run;
}

TEST_F(SmartplayQueueTest, MinutesLimitStartsTheLastFileSoThatItEndsAtTheLimit)
{
    long long nowMs = 0;
    // The first function gives the time in seconds, the second the second of the day. The first
    // captures nowMs by reference, so it follows the ticks of runTicks.
    smart().setClock([&nowMs] { return 1000000 + nowMs / 1000; }, [] { return 3600; });
    scope.global->playOrderMode = PlayOrderSmartplay;
    const QString last = home.touch(QStringLiteral("music/final.tst"));
    smart().setLimitType(SmartplayLimitMinutes);
    smart().setLimitNum(600);
    // The start of the last file is worked out from this length: 600 - 180 = 420 seconds into the
    // run.
    smart().setLastFile(last, QStringLiteral("final"), 180);
    queue.files = makeFiles(12);
    // Set before the start, so the first tune gets a length of 100 s. It ends at 100, the next one
    // at 280, and the third would last until 460 but is cut at about 420 for the last file.
    scope.library.playTime = 100;
    queue.resetLimit();
    ASSERT_TRUE(queue.setStartIndex(0));
    EXPECT_EQ(smart().endTime(), 1000600);

    // The last file plays 180 s; the fake decoder gives every tune the same length.
    scope.library.playTime = 180;
    const TickRun run = runTicks(queue, smart(), nowMs, 2000 * 1000);
    ASSERT_FALSE(run.names.isEmpty());
    EXPECT_EQ(run.names.last(), QStringLiteral("final"));
    EXPECT_EQ(run.names.count(QStringLiteral("final")), 1);
    EXPECT_NEAR(double(run.startSeconds.last()), 420.0, 2.0);
    // The last file ends near 600. The range up to 606 leaves room for whole-second clock steps
    // and for a 4 s fade if the limit is noticed first.
    EXPECT_GE(run.stopSecond, 599);
    EXPECT_LE(run.stopSecond, 606);
}

TEST_F(SmartplayQueueTest, MinutesLimitWithoutLastFileFadesAtTheLimitAndStops)
{
    long long nowMs = 0;
    smart().setClock([&nowMs] { return 5000 + nowMs / 1000; }, [] { return 0; });
    scope.global->playOrderMode = PlayOrderSmartplay;
    smart().setLimitType(SmartplayLimitMinutes);
    smart().setLimitNum(300);
    // An empty path means that there is no last file, so only the overall limit can end the run.
    smart().setLastFile(QString(), QString(), 0);
    queue.files = makeFiles(12);
    scope.library.playTime = 70;
    queue.resetLimit();
    ASSERT_TRUE(queue.setStartIndex(0));
    const TickRun run = runTicks(queue, smart(), nowMs, 2000 * 1000);
    // The fifth tune would run from 280 to 350. The limit at 300 starts a 4 s fade instead, and
    // the move at about 304 is refused, which gives the stop range below.
    EXPECT_EQ(run.names.size(), 5); // starts at 0, 70, 140, 210, 280
    EXPECT_GE(run.stopSecond, 300);
    EXPECT_LE(run.stopSecond, 306);
}

TEST(SmartPlayStateTest, TimeOfDayLimitEarlierThanNowEndsTomorrow)
{
    TempHome home;
    GlobalScope scope;
    SmartPlayState& smart = scope.global->smartPlay;
    // Second 50000 of the day at time 1000000 puts midnight at 950000. The limit 36000 has already
    // passed today, so the end moves on by 86400 to 1072400.
    smart.setClock([] { return 1000000LL; }, [] { return 50000; });
    smart.setLimitType(SmartplayLimitTimeOfDay);
    smart.setLimitNum(36000);
    smart.start();
    EXPECT_EQ(smart.endTime(), 1000000 - 50000 + 36000 + 86400);
    // 60000 is still ahead of 50000, so no day is added and the end is 1010000. The end time is
    // worked out in start(), hence the second call.
    smart.setLimitNum(60000);
    smart.start();
    EXPECT_EQ(smart.endTime(), 1000000 - 50000 + 60000);
    EXPECT_FALSE(smart.isLimitReached());
    // One second before the end, 1009999 against 1010000, the limit already counts as reached.
    smart.setClock([] { return 1000000LL + 9999; }, [] { return 59999; });
    EXPECT_TRUE(smart.isLimitReached());
}

TEST(SmartPlayStateTest, LastFileNextAndMissingMarks)
{
    TempHome home;
    GlobalScope scope;
    SmartPlayState& smart = scope.global->smartPlay;
    smart.setLimitType(SmartplayLimitTunes);
    smart.setLimitNum(3);
    smart.setLastFile(home.path() + QStringLiteral("/gone.tst"), QStringLiteral("gone"), 10);
    smart.start();
    EXPECT_FALSE(smart.isLastFileNext(true));
    smart.countPlayed(10);
    EXPECT_FALSE(smart.isLastFileNext(false)); // tune 1 plays; tune 2 comes next
    EXPECT_TRUE(smart.isLastFileNext(true)); // stopped after tune 1: play starts tune 2, then 3
    smart.countPlayed(10);
    // Two of three tunes are counted, so the last slot comes next. This answer comes from the
    // counts and is true even though the file does not exist.
    EXPECT_TRUE(smart.isLastFileNext(false));
    EXPECT_FALSE(smart.lastFileExists());
    home.touch(QStringLiteral("gone.tst"));
    EXPECT_FALSE(smart.lastFileExists()); // missing stays until the next start
    // Starting again clears the remembered missing mark as well as the played count.
    smart.start();
    EXPECT_TRUE(smart.lastFileExists());
    EXPECT_EQ(smart.playedCount(), 0);
}

// --- Upcoming titles ---------------------------------------------------------------------

struct UpcomingCase {
    int mode;
    int count;
    int startIndex;
    QStringList expected; // linear orders only
    const char* name;
};

TEST_F(PlayQueueTest, LinearUpcomingTitlesOnShortQueues)
{
    scope.global->nextTitleOn = true;
    scope.global->currentView = 1;
    // At most three lines appear, and normal order stops at the end of the list. Repeat all wraps
    // but does not always fill three lines: a single entry gives one line, and starting from the
    // last of two gives two.
    const UpcomingCase cases[] = {
        { PlayOrderNormal, 1, 0, {}, "one entry, normal" },
        { PlayOrderRepeatAll, 1, 0, { "1:t0" }, "one entry, repeat all" },
        { PlayOrderNormal, 2, 0, { "1:t1" }, "two entries, normal" },
        { PlayOrderRepeatAll, 2, 0, { "1:t1", "2:t0", "3:t1" }, "two entries, repeat all" },
        { PlayOrderRepeatAll, 2, 1, { "1:t0", "2:t1" }, "two entries from the last, repeat all" },
        { PlayOrderNormal, 3, 0, { "1:t1", "2:t2" }, "three entries, normal" },
        { PlayOrderRepeatAll, 3, 2, { "1:t0", "2:t1", "3:t2" }, "three entries from the last, repeat all" },
        { PlayOrderRepeatOne, 3, 1, { "1:t1", "2:t1", "3:t1" }, "repeat one" },
        { PlayOrderSingle, 3, 0, {}, "play one" },
    };
    for (const UpcomingCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.mode, c.count, c.startIndex);
        EXPECT_EQ(queue.upcomingTitles(), c.expected);
    }
    // Titles are offered only while the view that shows them is current; any tune that could
    // follow is ignored in view 0.
    scope.global->currentView = 0;
    EXPECT_TRUE(queue.upcomingTitles().isEmpty());
}

TEST_F(PlayQueueTest, RandomUpcomingTitlesOnShortQueuesStayInsideTheOrder)
{
    scope.global->nextTitleOn = true;
    scope.global->currentView = 1;
    for (int count = 1; count <= 3; ++count) {
        for (int mode : { PlayOrderRandom, PlayOrderRandomRepeat }) {
            SCOPED_TRACE(QStringLiteral("%1 entries, mode %2").arg(count).arg(mode).toStdString());
            // Starting at entry 0 puts it at position 0, leaving count - 1 tunes to offer: none,
            // one or two for these queue sizes.
            start(mode, count, 0);
            const QStringList titles = queue.upcomingTitles();
            // The next tune, then up to two picks among the tunes after it.
            EXPECT_EQ(titles.size(), qMin(count - 1, 3));
            // Each entry carries its order position, so equal strings would mean that one position
            // was offered twice.
            QSet<QString> distinct(titles.begin(), titles.end());
            EXPECT_EQ(distinct.size(), titles.size());
            if (!titles.isEmpty()) {
                EXPECT_TRUE(titles.first().endsWith(QStringLiteral("\t1")));
            }
        }
    }
}

TEST_F(SmartplayQueueTest, UpcomingTitlesWithAnAppendedLastFileNeverReadPastTheOrder)
{
    scope.global->nextTitleOn = true;
    scope.global->currentView = 1;
    scope.global->playOrderMode = PlayOrderSmartplay;
    const QString last = home.touch(QStringLiteral("music/final.tst"));
    smart().setLimitType(SmartplayLimitMinutes);
    // With 6000 seconds to go the limit stays out of reach, so only the position in the order
    // decides what is offered.
    smart().setLimitNum(6000);
    smart().setLastFile(last, QStringLiteral("final"), 100);
    for (int count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        queue.files = makeFiles(count);
        queue.resetLimit();
        ASSERT_TRUE(queue.setStartIndex(0));
        ASSERT_EQ(queue.count(), count + 1);
        // Walk to the tune before the last file's slot, where "next" would be the last file.
        while (queue.orderPosition() < count - 1 && queue.goNext()) { }
        smart().upcomingTitles.clear();
        const QStringList titles = queue.upcomingTitles();
        for (const QString& title : titles) {
            EXPECT_FALSE(title.startsWith(QStringLiteral("final")));
            // The text after the last tab is the order position. Staying below count() keeps it a
            // valid index into an order that includes the appended slot.
            EXPECT_LT(title.section(QLatin1Char('\t'), -1).toInt(), queue.count());
        }
    }
}

TEST_F(PlayQueueTest, TenthTuneOfTheSameArtistIsOfferedAndAPickPlaysNext)
{
    scope.global->nextTitleOn = true;
    scope.global->currentView = 1;
    scope.global->playOrderMode = PlayOrderRandom;
    queue.files = makeFiles(14);
    // One artist for all 14 files guarantees that a tenth tune by the same artist exists in the
    // order, whatever the shuffle.
    for (const QString& path : queue.files)
        scope.library.artists.insert(path, QStringLiteral("same"));
    ASSERT_TRUE(queue.setStartIndex(0));
    const QStringList titles = queue.upcomingTitles();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_TRUE(titles.at(0).endsWith(QStringLiteral("\t1")));
    // Counted from the current tune itself: the tenth is at order position 9.
    EXPECT_EQ(titles.at(1), nameOf(queue.files.at(queue.order()[9])) + QStringLiteral("\t9"));
    // Position 1 is taken by the first line and 9 by the tenth tune, so the two remaining picks
    // have to come from the other positions from 2 up.
    for (int i = 2; i < 4; ++i) {
        const int position = titles.at(i).section(QLatin1Char('\t'), -1).toInt();
        EXPECT_GE(position, 2);
        EXPECT_NE(position, 9);
    }

    // Resolve the pick to a file index before refreshUpcoming, as that call rearranges the order
    // and the position would then point to another tune.
    const int pickedPosition = titles.at(2).section(QLatin1Char('\t'), -1).toInt();
    const int pickedIndex = queue.order()[size_t(pickedPosition)];
    queue.refreshUpcoming(2);
    EXPECT_EQ(queue.peekIndex(0), pickedIndex);
    EXPECT_EQ(scope.global->smartPlay.upcomingTitles.at(0),
        nameOf(queue.files.at(pickedIndex)) + QStringLiteral("\t1"));
    ASSERT_TRUE(queue.goNext());
    EXPECT_EQ(queue.rawCurrentIndex(), pickedIndex);
}

// Each case builds the list in random order first and then changes one condition before the pick.
// Where picks is false, the order, the list and the marked line must all stay as they were.
struct PickCase {
    const char* name;
    int line; // the next-title line picked
    int modeAtPick; // the play order when the line is picked
    bool nextTitleOn;
    bool afterStep; // the list was built for the tune before the current one
    bool picks; // the picked tune becomes the next one
};

// The list has four lines, numbered 0 to 3, so 4 and -1 are the nearest values outside it.
const PickCase pickCases[] = {
    { "second line", 1, PlayOrderRandom, true, false, true },
    { "third line", 2, PlayOrderRandom, true, false, true },
    { "fourth entry", 3, PlayOrderRandomRepeat, true, false, true },
    { "first line is already next", 0, PlayOrderRandom, true, false, false },
    { "past the list", 4, PlayOrderRandom, true, false, false },
    { "negative line", -1, PlayOrderRandom, true, false, false },
    { "linear order", 1, PlayOrderNormal, true, false, false },
    { "next titles off", 1, PlayOrderRandom, false, false, false },
    { "list left from the tune before", 1, PlayOrderRandom, true, true, false },
};

// Every entry's number is an order position holding the tune whose title the entry shows.
void expectEntriesMatchTheOrder(const PlayQueue& queue, const QStringList& titles)
{
    for (const QString& entry : titles) {
        const int position = entry.section(QLatin1Char('\t'), -1).toInt();
        ASSERT_LT(position, int(queue.order().size()));
        EXPECT_EQ(entry.section(QLatin1Char('\t'), 0, 0),
            QFileInfo(queue.files.at(queue.order()[size_t(position)])).completeBaseName());
    }
}

TEST_F(PlayQueueTest, PickingANextTitleMakesItNextAndMarksTheLineThatShowsIt)
{
    scope.global->currentView = 1;
    for (const PickCase& c : pickCases) {
        SCOPED_TRACE(c.name);
        scope.global->nextTitleOn = true;
        scope.global->playOrderMode = PlayOrderRandom;
        queue.files = makeFiles(14);
        for (const QString& path : queue.files)
            scope.library.artists.insert(path, QStringLiteral("same"));
        ASSERT_TRUE(queue.setStartIndex(0));
        // Kept as a copy, since a successful pick rewrites the stored list and the old positions
        // are needed afterwards.
        const QStringList before = queue.upcomingTitles();
        ASSERT_EQ(before.size(), 4);
        if (c.afterStep) {
            ASSERT_TRUE(queue.goNext()); // the list is not rebuilt by a step of the queue alone
        }
        const std::vector<int> orderBefore = queue.order();
        const int nextBefore = queue.peekIndex(0);
        // Changed only now: the list has to be built in random order, so that cases such as a
        // linear mode start with four lines they could wrongly act on.
        scope.global->playOrderMode = c.modeAtPick;
        scope.global->nextTitleOn = c.nextTitleOn;
        // A refused pick must leave this value, while a successful one has to replace it with 0.
        queue.markedLine = 2; // as a stale mark would be

        queue.refreshUpcoming(c.line);
        const QStringList& after = scope.global->smartPlay.upcomingTitles;
        if (!c.picks) {
            EXPECT_EQ(queue.order(), orderBefore);
            EXPECT_EQ(after, before);
            EXPECT_EQ(queue.markedLine, 2);
            continue;
        }
        const int pickedPosition = before.at(c.line).section(QLatin1Char('\t'), -1).toInt();
        const int picked = orderBefore[size_t(pickedPosition)];
        EXPECT_EQ(queue.peekIndex(0), picked);
        // The marked line shows the picked tune, numbered with the position that plays next.
        ASSERT_EQ(queue.markedLine, 0);
        EXPECT_EQ(after.at(queue.markedLine), nameOf(queue.files.at(picked)) + QStringLiteral("\t1"));
        // The tune that was next moved to the picked tune's place, and its line says so.
        EXPECT_EQ(queue.order()[size_t(pickedPosition)], nextBefore);
        EXPECT_EQ(after.at(c.line),
            nameOf(queue.files.at(nextBefore)) + QLatin1Char('\t') + QString::number(pickedPosition));
        expectEntriesMatchTheOrder(queue, after);
        ASSERT_TRUE(queue.goNext());
        EXPECT_EQ(queue.rawCurrentIndex(), picked);
    }
}

TEST(PlayQueueHelpers, MinOfThreeTakesTheFirstSmallest)
{
    // The result is the index of the smallest value, not the value itself. On a tie the lower
    // index wins: 1 for { 3, 1, 1 } and 0 when all three are equal.
    const int a[3] = { 3, 1, 1 };
    const int b[3] = { 0, 0, 0 };
    const int c[3] = { 5, 4, -2 };
    EXPECT_EQ(PlayQueue::minOfThree(a), 1);
    EXPECT_EQ(PlayQueue::minOfThree(b), 0);
    EXPECT_EQ(PlayQueue::minOfThree(c), 2);
}

} // namespace
