/*
 * Writes containers of pseudo-random entries, opens them and compares what is read with the source
 * bytes held in the plan. One test runs many small entries through several versions and digest
 * kinds; the other runs a few long entries, intact and spoilt, through each kind of first use.
 * Verification happens at an entry's first use and its outcome is kept, so the order of reads is
 * part of what is tested. The random generators have fixed seeds, which makes a failure
 * repeatable.
 */
#include "tests/reader/structured/ContainerFixture.h"

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// One run's settings: entryDigest goes to each entry, blockDigest to the directory, the
// information block and the volume list alike.
struct RoundTripCase {
    const char* version;
    std::uint8_t entryDigest;
    std::uint8_t blockDigest;
};

class ContainerRoundTrip : public ContainerFixture, public ::testing::WithParamInterface<RoundTripCase> { };

// 1,000 entries of random names (with and without extensions) and random contents; every
// entry read whole and at random offsets gives back its source bytes.
TEST_P(ContainerRoundTrip, WholeAndAtOffsetReadsEqualTheSource)
{
    const RoundTripCase c = GetParam();
    std::mt19937 random(20261212);
    const char* const extensions[] = { ".txt", ".png", ".xml", ".bvf", "", ".mp3", ".TEC" };
    ContainerPlan plan;
    plan.version = c.version;
    plan.directoryDigestKind = c.blockDigest;
    plan.infoDigestKind = c.blockDigest;
    plan.volumeListDigestKind = c.blockDigest;
    std::set<QByteArray> names;
    while (plan.entries.size() < 1000) {
        QByteArray name;
        const int length = 1 + static_cast<int>(random() % 12);
        // About one letter in three becomes a capital, since 32 is the distance from 'a' to 'A'.
        // Names that differ in case alone are separate entries.
        for (int i = 0; i < length; ++i)
            name.append(char('a' + random() % 26 - (random() % 3 == 0 ? 32 : 0)));
        name.append(extensions[random() % std::size(extensions)]);
        // A repeated name is dropped because lookup by name finds the first of two equal entries,
        // and the second would be compared with the wrong data.
        if (!names.insert(name).second)
            continue;
        // Sizes run from 0 to 2999, so empty entries can occur, and the offset reads below must
        // skip them.
        QByteArray data(static_cast<qsizetype>(random() % 3000), '\0');
        for (char& b : data)
            b = char(random());
        plan.entries.push_back(ContainerEntryPlan { name, data, c.entryDigest });
    }
    const int handle = bvfOpen(write(plan).c_str());
    ASSERT_GE(handle, 0);
    ASSERT_EQ(bvfEntryCount(handle), 1000);

    std::vector<std::uint8_t> buffer;
    int atOffsetReads = 0;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const ContainerEntryPlan& entry = plan.entries[i];
        const char* name = entry.name.constData();
        ASSERT_EQ(bvfEntrySize(handle, name), entry.data.size()) << name;
        // Half the entries are first read at an offset, so both first reads verify.
        if (i % 2 == 0 && !entry.data.isEmpty()) {
            // The remainder keeps the offset below the size, as an offset equal to the size is
            // refused. An empty entry would mean dividing by zero.
            const std::int64_t offset = random() % entry.data.size();
            const std::int64_t length = random() % 5000;
            // The spare byte keeps data() pointing at real storage when the length is 0.
            buffer.assign(static_cast<std::size_t>(length) + 1, 0);
            std::int64_t count = -1;
            ASSERT_EQ(bvfReadEntryAt(handle, name, offset, length, &count, buffer.data()), 0);
            // A read past the end is shortened, not refused: with 2000 bytes, offset 1990 and
            // length 500, the count is 10.
            ASSERT_EQ(count, std::min<std::int64_t>(length, entry.data.size() - offset));
            ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), count),
                entry.data.mid(offset, count))
                << name;
            ++atOffsetReads;
        }
        buffer.assign(static_cast<std::size_t>(entry.data.size()) + 1, 0);
        ASSERT_EQ(bvfReadEntry(handle, name, buffer.data()), 0) << name;
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), entry.data.size()), entry.data);
    }
    // By now each entry has been read once, so these reads cover entries whose verification is
    // already done.
    for (int n = 0; n < 2000; ++n) {
        const ContainerEntryPlan& entry = plan.entries[random() % plan.entries.size()];
        if (entry.data.isEmpty())
            continue;
        const std::int64_t offset = random() % entry.data.size();
        const std::int64_t length = random() % 4096;
        buffer.assign(static_cast<std::size_t>(length) + 1, 0);
        std::int64_t count = -1;
        ASSERT_EQ(bvfReadEntryAt(handle, entry.name.constData(), offset, length, &count, buffer.data()), 0);
        // mid() also stops at the end of the data, so a wrong count shows up here as a difference
        // in length.
        ASSERT_EQ(
            QByteArray(reinterpret_cast<const char*>(buffer.data()), count), entry.data.mid(offset, length));
        ++atOffsetReads;
    }
    // The first loop adds at most 500 reads and the second at most 2000, so the sum passes 2000
    // only if both did their work.
    EXPECT_GT(atOffsetReads, 2000);

    // Every index names an entry of the source, each exactly once.
    std::set<QByteArray> listed;
    // A thousand calls have to fill a set of a thousand names, so one name given twice would leave
    // the set short.
    for (int i = 0; i < 1000; ++i) {
        const char* name = nullptr;
        ASSERT_EQ(bvfEntryName(handle, i, &name), 0);
        listed.insert(QByteArray(name));
    }
    EXPECT_EQ(listed, names);
    EXPECT_EQ(bvfClose(handle), 0);
}

// Entries longer than one read of their verification, of sizes on and beside the powers of two
// such a read may be: each verifies whether its first use reads it whole, reads it at an offset
// or only verifies it, and a spoilt byte at the end of its data fails it each way.
using ContainerLongEntries = ContainerFixture;

TEST_F(ContainerLongEntries, VerifyAcrossTheirReadPieces)
{
    // 65536 and 131072 are powers of two, tested with a neighbour on each side; 262145 is one
    // above the next, and 1000003 is far from one.
    const qsizetype sizes[] = { 65535, 65536, 65537, 131071, 131072, 131073, 262145, 1000003 };
    std::mt19937 random(20240611);
    ContainerPlan plan = planWith("2.00", {});
    for (const qsizetype size : sizes) {
        QByteArray data(size, '\0');
        for (char& b : data)
            b = char(random());
        plan.entries.push_back(
            ContainerEntryPlan { "e" + QByteArray::number(size) + ".dat", data, kDigestSha1 });
    }
    QString error;
    const QByteArray intact = buildContainer(plan, &error);
    ASSERT_FALSE(intact.isEmpty()) << error.toStdString();
    QByteArray spoilt = intact;
    for (const ContainerEntryPlan& entry : plan.entries) {
        // The entry's bytes stand unchanged in the container and are random, so searching for them
        // finds the right place without knowing the layout.
        const qsizetype at = spoilt.indexOf(entry.data);
        ASSERT_GE(at, 0);
        // Flipping a bit in the last byte, with the stored digest left alone, catches a
        // verification that stops before its final piece.
        spoilt[at + entry.data.size() - 1] = char(spoilt[at + entry.data.size() - 1] ^ 0x40);
    }
    enum FirstUse { Whole, AtOffset, VerifyOnly };
    for (const bool isSpoilt : { false, true }) {
        for (const FirstUse use : { Whole, AtOffset, VerifyOnly }) {
            SCOPED_TRACE(
                std::string(isSpoilt ? "spoilt, " : "intact, ") + "first use " + std::to_string(use));
            // Each combination opens the container anew, because a handle that has already
            // verified an entry would no longer show a first use.
            const int handle = bvfOpen(writeBytes(isSpoilt ? spoilt : intact).c_str());
            ASSERT_GE(handle, 0);
            std::vector<std::uint8_t> buffer;
            for (const ContainerEntryPlan& entry : plan.entries) {
                const char* name = entry.name.constData();
                const qsizetype size = entry.data.size();
                buffer.assign(static_cast<std::size_t>(size) + 1, 0);
                std::int64_t count = -1;
                // The offset read takes the last ten bytes, which include the spoilt one.
                const int first = use == Whole ? bvfReadEntry(handle, name, buffer.data())
                    : use == AtOffset ? bvfReadEntryAt(handle, name, size - 10, 10, &count, buffer.data())
                                      : bvfVerifyEntry(handle, name);
                EXPECT_EQ(first, isSpoilt ? kBvfReadError : 0) << name;
                if (!isSpoilt && use == AtOffset) {
                    EXPECT_EQ(count, 10);
                    EXPECT_EQ(
                        QByteArray(reinterpret_cast<const char*>(buffer.data()), 10), entry.data.right(10));
                }
                // Later uses give what the first found.
                EXPECT_EQ(bvfVerifyEntry(handle, name), isSpoilt ? kBvfReadError : 0) << name;
                ASSERT_EQ(bvfReadEntry(handle, name, buffer.data()), isSpoilt ? kBvfReadError : 0) << name;
                if (!isSpoilt) {
                    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), size), entry.data)
                        << name;
                }
            }
            EXPECT_EQ(bvfClose(handle), 0);
        }
    }
}

// The last two rows mix the kinds, so an entry digest and a block digest taken for one another
// would fail.
INSTANTIATE_TEST_SUITE_P(Versions, ContainerRoundTrip,
    ::testing::Values(RoundTripCase { "2.00", kDigestSha1, kDigestSha1 },
        RoundTripCase { "2.00", kDigestCrc, kDigestCrc }, RoundTripCase { "2.20", kDigestSha1, kDigestCrc },
        RoundTripCase { "2.10", kDigestCrc, kDigestSha1 }));

} // namespace
