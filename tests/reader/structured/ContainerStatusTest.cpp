/*
 * Checks the status codes and results of the bvf calls on containers that are well formed,
 * misused, damaged or cut short. Most tests alter a plan, write it through the fixture, open it
 * and compare the status of the open or of the first entry use. Some damage is refused at open,
 * while other damage shows only when an entry or volume is used, and the expected values record
 * which. Handles left open are closed by the fixture's TearDown, which the test that fills the
 * handle table relies on.
 */
#include "tests/reader/structured/ContainerFixture.h"

#include "reader/structured/container/ContainerLookup.h"

#include <QDir>

#include <cstring>
#include <vector>

namespace {

using ContainerStatus = ContainerFixture;

TEST_F(ContainerStatus, HandleAndArgumentChecks)
{
    const std::string path = write(planWith("2.00", { { "main.bvf", "0123456789" }, { "a.png", "x" } }));
    EXPECT_EQ(bvfOpen(nullptr), kBvfBadArgument);
    EXPECT_EQ(bvfOpen(""), kBvfBadArgument);
    EXPECT_EQ(bvfOpen((path + ".missing").c_str()), kBvfOpenFailed);
    // Handles run from 0 to 255: a number outside that range is a bad argument, while one inside
    // it with nothing open is reported as not open.
    EXPECT_EQ(bvfEntryCount(256), kBvfBadArgument);
    EXPECT_EQ(bvfEntryCount(-1), kBvfBadArgument);
    EXPECT_EQ(bvfEntryCount(7), kBvfNotOpen);

    const int handle = bvfOpen(path.c_str());
    ASSERT_GE(handle, 0);
    std::uint8_t buffer[32] = {};
    std::int64_t count = 99;
    EXPECT_EQ(bvfEntrySize(handle, "main.bvf"), 10);
    // Names are compared with their case.
    EXPECT_EQ(bvfEntrySize(handle, "MAIN.BVF"), kBvfOpenFailed);
    EXPECT_EQ(bvfEntrySize(handle, ""), kBvfBadArgument);
    // The entry has 10 bytes, so offset 10 is already past the last one and is refused even for a
    // single byte.
    EXPECT_EQ(bvfReadEntryAt(handle, "main.bvf", 10, 1, &count, buffer), kBvfBadArgument);
    EXPECT_EQ(bvfReadEntryAt(handle, "main.bvf", -1, 1, &count, buffer), kBvfBadArgument);
    EXPECT_EQ(bvfReadEntryAt(handle, "main.bvf", 0, -1, &count, buffer), kBvfBadArgument);
    // A missing name gives a different status here than from bvfVerifyEntry() below; callers that
    // compare codes depend on the difference.
    EXPECT_EQ(bvfReadEntryAt(handle, "nothing", 0, 1, &count, buffer), kBvfInconsistent);
    EXPECT_EQ(bvfVerifyEntry(handle, "nothing"), kBvfOpenFailed);
    EXPECT_EQ(bvfVerifyEntry(handle, ""), kBvfBadArgument);
    EXPECT_EQ(bvfVerifyEntry(7, "main.bvf"), kBvfNotOpen);
    // From offset 9 one byte is left, so a request for 10 succeeds with a count of 1.
    EXPECT_EQ(bvfReadEntryAt(handle, "main.bvf", 9, 10, &count, buffer), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer[0], '9');
    // A length of zero is valid at an offset inside the entry and sets the count to 0.
    EXPECT_EQ(bvfReadEntryAt(handle, "main.bvf", 3, 0, &count, buffer), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bvfEntryName(handle, 2, nullptr), kBvfBadArgument);
    const char* name = nullptr;
    EXPECT_EQ(bvfEntryName(handle, 2, &name), kBvfBadArgument);
    EXPECT_EQ(bvfMainDocumentEntry(handle, &name), 0);
    EXPECT_STREQ(name, "main.bvf");
    // Media entries hold no tagged records: refused before any read.
    EXPECT_EQ(bvfRecordSize(handle, "a.png", 0), kBvfBadArgument);
    EXPECT_EQ(bvfClose(handle), 0);
    // A second close is reported as not open and does no harm, which TearDown depends on when it
    // closes the whole range.
    EXPECT_EQ(bvfClose(handle), kBvfNotOpen);
}

TEST_F(ContainerStatus, TheTableHolds256OpenContainers)
{
    const std::string path = write(planWith("2.00", { { "main.bvf", "x" } }));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bvfOpen(path.c_str()), i);
    EXPECT_EQ(bvfOpen(path.c_str()), kBvfInconsistent);
    EXPECT_EQ(bvfClose(17), 0);
    // The freed place in the middle is used again, with the same number.
    EXPECT_EQ(bvfOpen(path.c_str()), 17);
}

TEST_F(ContainerStatus, BookInformation)
{
    ContainerPlan plan = planWith("2.10", { { "main.bvf", "x" } });
    plan.id = "ab:cd";
    // Longer than the 256-byte buffer on purpose: the text is cut to 255 characters and a
    // terminator.
    plan.text1 = QByteArray(300, 'T');
    plan.text4 = "fourth";
    const std::string path = write(plan);
    char idKey[128], idValue[64], text1[256], text2[256], text3[256], text4[256], format[32], magic[5];
    const int handle = bvfOpen(path.c_str());
    ASSERT_GE(handle, 0);
    ASSERT_EQ(bvfBookInfoByHandle(handle, idKey, idValue, text1, text2, text3, text4, format, magic), 0);
    // The id is split after its colon, and the key keeps the colon: "ab:cd" gives "ab:" and "cd".
    EXPECT_STREQ(idKey, "ab:");
    EXPECT_STREQ(idValue, "cd");
    EXPECT_EQ(std::strlen(text1), 255u);
    EXPECT_STREQ(text2, "Author");
    EXPECT_STREQ(text4, "fourth");
    EXPECT_STREQ(format, "bvf_flow:1.00");
    EXPECT_STREQ(magic, "TVFA");
    // The calls by path take the file name alone and work while the same file is open under a
    // handle.
    ASSERT_EQ(bvfBookInfoByPath(path.c_str(), idValue, text1, text2, text3, text4), 0);
    EXPECT_STREQ(text2, "Author");
    EXPECT_EQ(bvfProbe(path.c_str()), 0);
    EXPECT_EQ(bvfFormatByPath(path.c_str(), format, magic), 0);
}

TEST_F(ContainerStatus, LookupAndListingWithoutVolumes)
{
    // Holds two entries of one name, names that differ in case alone, and names without a dot that
    // end in the searched extension.
    const std::string path = write(planWith("2.00",
        { { "a.png", "1" }, { "B.PNG", "2" }, { "png", "3" }, { "apng", "4" }, { "README", "5" },
            { "a.txt", "6" }, { "a.png", "second" }, { "A.png", "7" } }));
    const int handle = bvfOpen(path.c_str());
    ASSERT_GE(handle, 0);
    EXPECT_EQ(bvfEntrySize(handle, "a.png"), 1) << "the first of two equal names wins";
    EXPECT_EQ(bvfEntrySize(handle, "A.png"), 1);
    std::uint8_t byte = 0;
    // Both names have one byte of data, so the size cannot tell "A.png" from "a.png"; the contents
    // can.
    ASSERT_EQ(bvfReadEntry(handle, "A.png", &byte), 0);
    EXPECT_EQ(byte, '7');

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The extension is matched without regard to case and needs a dot, so "png" and "apng" are
    // listed under a null pattern, which stands for names without an extension. Names come in
    // stored order, and equal names are each listed.
    const Case cases[] = {
        { "png", { "a.png", "B.PNG", "a.png", "A.png" } },
        { "PNG", { "a.png", "B.PNG", "a.png", "A.png" } },
        { nullptr, { "png", "apng", "README" } },
        { "bvf", {} },
    };
    for (const Case& c : cases) {
        // Starting from a pointer that is not null shows that the call sets it to null when
        // nothing matches.
        const char** list = reinterpret_cast<const char**>(1);
        const int count = bvfListEntries(handle, c.pattern, &list);
        ASSERT_EQ(count, static_cast<int>(c.names.size())) << (c.pattern ? c.pattern : "(none)");
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(list[i], c.names[static_cast<std::size_t>(i)]);
        if (count > 0)
            EXPECT_EQ(list[count], nullptr);
        else
            EXPECT_EQ(list, nullptr);
        // Called for the empty result too, so freeing a null list has to be allowed.
        bvfFreeList(list);
    }
    const char* name = nullptr;
    EXPECT_EQ(bvfMainDocumentEntry(handle, &name), kBvfInconsistent);
    EXPECT_EQ(bvfListEntries(handle, "png", nullptr), kBvfBadArgument);
}

TEST_F(ContainerStatus, LookupAndListingWithVolumes)
{
    const std::string path = write(planWith("2.20",
        { { "main.bvf", "m" }, { "a.png", "1" }, { "b.png", "2" }, { "README", "r" }, { "x.txt", "t" } }));
    const int handle = bvfOpen(path.c_str());
    ASSERT_GE(handle, 0);
    // Version 2.20 looks for a volume by extension first. With no .gif volume the status is
    // inconsistent; with a .png volume that lacks the name it is open failed.
    EXPECT_EQ(bvfEntrySize(handle, "c.gif"), kBvfInconsistent) << "no volume has that extension";
    EXPECT_EQ(bvfEntrySize(handle, "c.png"), kBvfOpenFailed);
    EXPECT_EQ(bvfEntrySize(handle, "README"), 1);
    const char** list = nullptr;
    // The pattern "pngx" still finds the two .png entries here.
    EXPECT_EQ(bvfListEntries(handle, "pngx", &list), 2);
    bvfFreeList(list);
    EXPECT_EQ(bvfListEntries(handle, nullptr, &list), 1);
    EXPECT_STREQ(list[0], "README");
    bvfFreeList(list);
    const char* name = nullptr;
    EXPECT_EQ(bvfMainDocumentEntry(handle, &name), 0);
    EXPECT_STREQ(name, "main.bvf");
}

TEST_F(ContainerStatus, TaggedRecords)
{
    // Tag 0x0100 with 3 bytes, then a record whose length ends one byte past the data.
    const QByteArray records = QByteArray::fromHex("0100000000034142430110000000050102");
    ContainerPlan plan = planWith("2.00", { { "main.bvf", "" } });
    // Set after planWith(), whose C strings would end at the first zero byte of the records.
    plan.entries[0].data = records;
    const int handle = bvfOpen(write(plan).c_str());
    ASSERT_GE(handle, 0);
    // A record's size includes its header: 2 bytes of tag, 4 of length and 3 of data make 9, which
    // is also where the next record starts.
    EXPECT_EQ(bvfRecordSize(handle, "main.bvf", 0), 9);
    // The counter of data reads tells an answer from the cache from one that goes back to the
    // file.
    const std::uint64_t reads = bvfDataReadCount();
    EXPECT_EQ(bvfRecordSize(handle, "main.bvf", 0), 9);
    EXPECT_EQ(bvfDataReadCount(), reads) << "measured again from the cache";
    std::uint8_t buffer[16] = {};
    ASSERT_EQ(bvfReadRecord(handle, "main.bvf", 0, buffer), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), 9), records.left(9));
    EXPECT_EQ(bvfRecordSize(handle, "main.bvf", 9), kBvfReadError);
}

// One fault and the statuses it must give. A negative openStatus means the open itself is refused,
// and readStatus is then unused.
struct DamageCase {
    const char* version;
    const char* damage;
    const char* value;
    int openStatus;
    int readStatus; // of "main.bvf", when the open succeeds
};

class ContainerDamage : public ContainerFixture, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(ContainerDamage, EachSwitchGivesItsStatus)
{
    const DamageCase c = GetParam();
    ContainerPlan plan = planWith(c.version, { { "main.bvf", "main document" }, { "other.txt", "fine" } });
    // The first five names change ordinary fields of the plan; the others are passed to the writer
    // as damage switches with their value.
    if (std::strcmp(c.damage, "magic") == 0)
        plan.magic = c.value;
    else if (std::strcmp(c.damage, "version") == 0)
        plan.version = c.value;
    else if (std::strcmp(c.damage, "id") == 0)
        plan.id = c.value;
    else if (std::strcmp(c.damage, "format") == 0)
        plan.formatName = c.value;
    else if (std::strcmp(c.damage, "crc-directory") == 0)
        plan.directoryDigestKind = kDigestCrc;
    else
        plan.damage[c.damage] = c.value;
    const std::string path = write(plan);
    const int handle = bvfOpen(path.c_str());
    // Without a handle there is nothing to read, so the case ends here.
    if (c.openStatus < 0) {
        EXPECT_EQ(handle, c.openStatus);
        return;
    }
    ASSERT_GE(handle, 0);
    std::vector<std::uint8_t> buffer(64);
    EXPECT_EQ(bvfReadEntry(handle, "main.bvf", buffer.data()), c.readStatus);
    // Damage to one entry must not spread: a container that opens still gives its other entries.
    EXPECT_EQ(bvfReadEntry(handle, "other.txt", buffer.data()), kBvfOk) << "other entries still read";
}

// Rows with kBvfOk as open status are found on reading. "main document" has 13 bytes, so a data
// length of 14 still opens and fails at the read, while the huge lengths are refused at open.
// "crc-directory" is no damage but another digest kind, so both of its statuses are kBvfOk.
INSTANTIATE_TEST_SUITE_P(Switches, ContainerDamage,
    ::testing::Values(DamageCase { "2.00", "magic", "XVFA", kBvfUnsupported, 0 },
        DamageCase { "2.00", "magic", "BVFA", kBvfUnsupported, 0 },
        DamageCase { "2.00", "magic", "TVFB", kBvfReadError, 0 },
        DamageCase { "2.00", "magic", "RVFA", kBvfUnsupported, 0 },
        DamageCase { "2.00", "version", "2.21", kBvfUnsupported, 0 },
        DamageCase { "2.00", "version", "1.00", kBvfUnsupported, 0 },
        DamageCase { "2.00", "id", "no colon", kBvfInconsistent, 0 },
        DamageCase { "2.00", "format", "", kBvfInconsistent, 0 },
        DamageCase { "2.00", "crc-directory", "", kBvfOk, kBvfOk },
        DamageCase { "2.00", "directory-digest", "", kBvfInconsistent, 0 },
        DamageCase { "2.00", "info-digest", "", kBvfInconsistent, 0 },
        DamageCase { "2.20", "volume-list-digest", "", kBvfReadError, 0 },
        DamageCase { "2.00", "spare-directory-byte", "", kBvfReadError, 0 },
        DamageCase { "2.00", "reserved-length", "", kBvfReadError, 0 },
        DamageCase { "2.20", "hash-kind", "", kBvfReadError, 0 },
        DamageCase { "2.20", "volume-entries", "255", kBvfReadError, 0 },
        DamageCase { "2.00", "data-length", "main.bvf:0xFFFFFFFF", kBvfReadError, 0 },
        DamageCase { "2.00", "data-length", "main.bvf:0x80000000", kBvfReadError, 0 },
        DamageCase { "2.00", "data-length", "main.bvf:14", kBvfOk, kBvfReadError },
        DamageCase { "2.00", "data-length", "main.bvf:0x7FFFFFFF", kBvfReadError, 0 },
        DamageCase { "2.00", "entry-data", "main.bvf", kBvfOk, kBvfReadError },
        DamageCase { "2.20", "entry-data", "main.bvf", kBvfOk, kBvfReadError },
        DamageCase { "2.00", "entry-tag", "main.bvf", kBvfOk, kBvfReadError },
        DamageCase { "2.00", "entry-digest-kind", "main.bvf", kBvfOk, kBvfReadError },
        DamageCase { "2.00", "stored-size", "main.bvf", kBvfOk, kBvfReadError }));

TEST_F(ContainerStatus, VolumeDamageShowsAtFirstUse)
{
    ContainerPlan plan = planWith("2.20", { { "main.bvf", "m" } });
    // The same switch makes a 2.00 container fail at open. In 2.20 the open succeeds and the
    // status comes from the first lookup that needs the volume.
    plan.damage["directory-digest"] = "";
    int handle = bvfOpen(write(plan, "digest.tlf").c_str());
    ASSERT_GE(handle, 0);
    EXPECT_EQ(bvfEntrySize(handle, "main.bvf"), kBvfInconsistent);
    // Cleared so that the second container carries the volume-count damage alone.
    plan.damage.clear();
    plan.damage["volume-count"] = "";
    // A name of its own, since the first container is still open on its file.
    handle = bvfOpen(write(plan, "count.tlf").c_str());
    ASSERT_GE(handle, 0);
    EXPECT_EQ(bvfEntrySize(handle, "main.bvf"), kBvfNoMemory);
    // The second lookup must repeat the failure and not find a half-loaded volume.
    EXPECT_EQ(bvfEntrySize(handle, "main.bvf"), kBvfNoMemory) << "a failed volume stays unloaded";
}

TEST_F(ContainerStatus, ADamagedEntryFailsTwiceWithOneDataRead)
{
    ContainerPlan plan = planWith("2.00", { { "bad.txt", "spoilt contents" }, { "good.txt", "fine" } });
    plan.damage["entry-data"] = "bad.txt";
    const int handle = bvfOpen(write(plan).c_str());
    ASSERT_GE(handle, 0);
    std::uint8_t buffer[32];
    std::int64_t count = 0;
    // Taken after the open, so the differences below count the entry reads alone.
    const std::uint64_t before = bvfDataReadCount();
    // Four bytes are asked for, yet the call fails, because the entry is verified as a whole
    // before part of it is given out.
    EXPECT_EQ(bvfReadEntryAt(handle, "bad.txt", 0, 4, &count, buffer), kBvfReadError);
    EXPECT_EQ(bvfDataReadCount(), before + 1);
    EXPECT_EQ(bvfReadEntry(handle, "bad.txt", buffer), kBvfReadError);
    EXPECT_EQ(bvfReadEntryAt(handle, "bad.txt", 0, 4, &count, buffer), kBvfReadError);
    // The failure is remembered: two more attempts, one whole and one at an offset, leave the
    // counter where it was.
    EXPECT_EQ(bvfDataReadCount(), before + 1);
    ASSERT_EQ(bvfReadEntry(handle, "good.txt", buffer), 0);
    EXPECT_EQ(std::memcmp(buffer, "fine", 4), 0);
}

TEST_F(ContainerStatus, EveryCutOfAValidFileIsRefused)
{
    for (const char* version : { "2.00", "2.20" }) {
        ContainerPlan plan
            = planWith(version, { { "main.bvf", "doc" }, { "a.png", "picture" }, { "README", "r" } });
        plan.text4 = "t4";
        QString error;
        const QByteArray bytes = buildContainer(plan, &error);
        ASSERT_FALSE(bytes.isEmpty());
        // Runs from an empty file to one that lacks just its last byte. Both bvfOpen() and
        // bvfProbe() must refuse each length.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            const std::string path = writeBytes(bytes.left(cut), "cut.tlf");
            EXPECT_LT(bvfOpen(path.c_str()), 0) << version << " cut at " << cut;
            EXPECT_LT(bvfProbe(path.c_str()), 0) << version << " cut at " << cut;
        }
        const std::string path = writeBytes(bytes, "whole.tlf");
        // The uncut file has to open, or the refusals above would prove nothing about the cuts.
        EXPECT_GE(bvfOpen(path.c_str()), 0);
    }
}

} // namespace

namespace {

TEST_F(ContainerStatus, PathsOf512CharactersAreRefused)
{
    QByteArray bytes = buildContainer(planWith("2.00", { { "main.bvf", "x" } }));
    ASSERT_FALSE(bytes.isEmpty());
    // Two nested folders of 200 characters, because file systems commonly limit a single name to
    // 255 bytes.
    const QString folder
        = dir_.filePath(QString(200, QLatin1Char('d')) + QLatin1Char('/') + QString(200, QLatin1Char('e')));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const int length : { 511, 512 }) {
        // Fills the path up to the exact length in UTF-8 bytes, less one for the slash: with a
        // folder of 420 bytes the names get 90 and 91 characters.
        const qsizetype nameLength = length - folder.toUtf8().size() - 1;
        ASSERT_GT(nameLength, 0);
        const QString path = folder + QLatin1Char('/') + QString(nameLength, QLatin1Char('b'));
        ASSERT_EQ(path.toUtf8().size(), length);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file exists at both lengths, so the refusal at 512 comes from the length; a missing
        // file would give kBvfOpenFailed.
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const int handle = bvfOpen(path.toUtf8().constData());
        if (length == 511)
            EXPECT_GE(handle, 0);
        else
            EXPECT_EQ(handle, kBvfBadArgument);
    }
}

} // namespace

namespace {

// A data length no larger than the directory's end can still run past the end of the file when
// its entry starts late enough; such a directory is refused at open.
TEST_F(ContainerStatus, EntryDataPastTheFileEndIsRefused)
{
    ContainerPlan plan = planWith("2.00", { { "main.bvf", "doc" } });
    const QByteArray bytes = buildContainer(plan);
    ASSERT_FALSE(bytes.isEmpty());
    // Reads four bytes, highest first. The step through uint8_t stops a char above 0x7F from being
    // sign-extended and filling the upper bits.
    const auto be32At = [&](int at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24)
            | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16)
            | (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    // The directory ends where the second reserved string (length byte and 8 bytes) begins.
    const std::uint32_t directoryEnd = be32At(13) - 9;
    const std::uint32_t entryStart = 30;
    // Makes sure the case is real for this file: with a directoryEnd of 200 the sum is 287, which
    // must exceed the file size. If the writer's layout changes, this stops the test before it
    // checks something else.
    ASSERT_GT(entryStart + 57 + directoryEnd, static_cast<std::uint32_t>(bytes.size()));
    // The value is written in decimal here and in hexadecimal in the damage table; the writer
    // takes both.
    plan.damage["data-length"] = "main.bvf:" + QByteArray::number(directoryEnd);
    EXPECT_EQ(bvfOpen(write(plan).c_str()), kBvfReadError);
}

} // namespace
