/*
 * Checks that one open container handle can serve two threads at once. The worker owns `heard` and
 * `pieceFailures` until the join, and the main thread compares them only after it.
 */
#include "tests/reader/structured/ContainerFixture.h"

#include <thread>
#include <vector>

namespace {

using ContainerThreads = ContainerFixture;

// A second thread reads one entry in 4 KB pieces, as the sound thread does, while this thread
// lists and reads other entries of the same container.
TEST_F(ContainerThreads, PieceReadsBesideListingAndReads)
{
    ContainerPlan plan = planWith("2.20", { { "main.bvf", "doc" }, { "a.png", "picture" } });
    QByteArray sound(256 * 1024, '\0');
    // The second term moves the 256-byte pattern on by one every 512 bytes, so neighbouring pieces
    // differ: the piece at 0 starts with 0, the one at 4096 with 8.
    for (qsizetype i = 0; i < sound.size(); ++i)
        sound[i] = char(i * 31 + (i >> 9));
    plan.entries.push_back(ContainerEntryPlan { "tune.mp3", sound, 0 });
    const int handle = bvfOpen(write(plan).c_str());
    // A failed ASSERT returns at once, so it comes before the thread starts; destroying a thread
    // not yet joined would end the program.
    ASSERT_GE(handle, 0);

    QByteArray heard;
    int pieceFailures = 0;
    std::thread reader([&] {
        std::vector<std::uint8_t> piece(4096);
        for (int round = 0; round < 4; ++round) {
            heard.clear();
            for (std::int64_t offset = 0; offset < sound.size();) {
                std::int64_t count = 0;
                if (bvfReadEntryAt(handle, "tune.mp3", offset, 4096, &count, piece.data()) != 0
                    || count <= 0) {
                    // Leaving here also keeps a count of 0 from looping forever; the next round
                    // starts again with `heard` empty.
                    ++pieceFailures;
                    break;
                }
                heard.append(reinterpret_cast<const char*>(piece.data()), count);
                offset += count;
            }
        }
    });
    int otherFailures = 0;
    for (int round = 0; round < 300; ++round) {
        const char** list = nullptr;
        if (bvfListEntries(handle, "png", &list) != 1)
            ++otherFailures;
        bvfFreeList(list);
        std::uint8_t buffer[16];
        if (bvfReadEntry(handle, round % 2 ? "a.png" : "main.bvf", buffer) != 0)
            ++otherFailures;
    }
    reader.join();
    EXPECT_EQ(pieceFailures, 0);
    EXPECT_EQ(otherFailures, 0);
    EXPECT_EQ(heard, sound);
}

} // namespace
