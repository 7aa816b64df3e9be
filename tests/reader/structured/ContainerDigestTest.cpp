#include "reader/structured/container/ContainerDigest.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const std::uint8_t* bytesOf(const char* text)
{
    return reinterpret_cast<const std::uint8_t*>(text);
}

TEST(ContainerDigest, CrcOfKnownInputs)
{
    EXPECT_EQ(containerCrc(bytesOf("abc"), 3), 0x3122CED9u);
    EXPECT_EQ(containerCrc(nullptr, 0), 0xFFFFFFFFu);
    const DigestField field = computeDigest(kDigestCrc, bytesOf("abc"), 3);
    const std::uint8_t expected[kDigestBytes] = { 0x31, 0x22, 0xCE, 0xD9 };
    EXPECT_EQ(field.kind, kDigestCrc);
    EXPECT_EQ(std::memcmp(field.bytes, expected, kDigestBytes), 0);
}

TEST(ContainerDigest, NameHashes)
{
    struct Case {
        const char* name;
        int hash;
    };
    const Case cases[]
        = { { "ab", 9 }, { "main.bvf", 77 }, { "", 0 }, { "\x80", 0x80 }, { "a\xff", (97 * 7 - 1) & 0xFF } };
    for (const Case& c : cases)
        EXPECT_EQ(bvfNameHash(c.name, std::strlen(c.name)), c.hash) << c.name;
    EXPECT_EQ(bvfNameHash(nullptr, 3), 0);
}

TEST(ContainerDigest, EntryDigestEqualsSha1sumOfTwoZeroBytesAndData)
{
    QTemporaryDir dir;
    const QByteArray samples[] = { QByteArray(), QByteArray("abc"), QByteArray(5000, '\x7f') };
    for (const QByteArray& data : samples) {
        QByteArray file(2, '\0');
        file.append(data);
        QProcess sha1sum;
        sha1sum.start(QStringLiteral("sha1sum"), {});
        ASSERT_TRUE(sha1sum.waitForStarted());
        sha1sum.write(file);
        sha1sum.closeWriteChannel();
        ASSERT_TRUE(sha1sum.waitForFinished());
        const QByteArray expected = QByteArray::fromHex(sha1sum.readAllStandardOutput().left(40));
        const DigestField field = computeEntryDigest(
            kDigestSha1, bytesOf(data.constData()), static_cast<std::size_t>(data.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field.bytes), kDigestBytes), expected);
    }
}

TEST(ContainerDigest, EntryCrcIsComparedOnFourBytesOnly)
{
    DigestField stored = computeEntryDigest(kDigestCrc, bytesOf("xy"), 2);
    const DigestField computed = stored;
    stored.bytes[10] = 0x55;
    EXPECT_TRUE(entryDigestMatches(stored, computed));
    stored.bytes[3] ^= 1;
    EXPECT_FALSE(entryDigestMatches(stored, computed));
}

} // namespace
