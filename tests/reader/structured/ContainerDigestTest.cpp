/*
 * Checks the container digests against fixed values, the sha1sum tool and each other. The tests
 * cover the raw CRC, the name hash, the one-shot digest, the entry digest with its two-byte
 * prefix, the accumulator fed in pieces, and the comparison of stored with computed digests. The
 * SHA-1 entry test runs sha1sum through popen, so it needs that command and a writable temporary
 * folder.
 */
#include "reader/structured/container/ContainerDigest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gives a view of the same characters, not a copy, so the text must outlive the use.
const std::uint8_t* bytesOf(const char* text)
{
    return reinterpret_cast<const std::uint8_t*>(text);
}

TEST(ContainerDigest, CrcOfKnownInputs)
{
    EXPECT_EQ(containerCrc(bytesOf("abc"), 3), 0x3122CED9u);
    EXPECT_EQ(containerCrc(nullptr, 0), 0xFFFFFFFFu);
    const DigestField field = computeDigest(kDigestCrc, bytesOf("abc"), 3);
    // The CRC is laid out high byte first, and the bytes after the fourth must be zero, as the
    // shortened initializer makes them here.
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
    // The hash multiplies by 7, adds the next byte and keeps the low 8 bits. For "ab": 97 * 7 + 98
    // = 777, and 777 - 768 = 9. The bytes above 0x7F give the same result signed or unsigned,
    // because only the low 8 bits remain.
    const Case cases[]
        = { { "ab", 9 }, { "main.bvf", 77 }, { "", 0 }, { "\x80", 0x80 }, { "a\xff", (97 * 7 - 1) & 0xFF } };
    for (const Case& c : cases)
        EXPECT_EQ(bvfNameHash(c.name, std::strlen(c.name)), c.hash) << c.name;
    EXPECT_EQ(bvfNameHash(nullptr, 3), 0);
}

TEST(ContainerDigest, EntryDigestEqualsSha1sumOfTwoZeroBytesAndData)
{
    QTemporaryDir dir;
    // The empty sample digests the two zero bytes alone; the 5000-byte one runs over many 64-byte
    // blocks.
    const QByteArray samples[] = { QByteArray(), QByteArray("abc"), QByteArray(5000, '\x7f') };
    for (const QByteArray& data : samples) {
        QByteArray file(2, '\0');
        file.append(data);
        const QString path = dir.filePath(QStringLiteral("entry.bin"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(file), file.size());
        // Closing flushes the data, which must be on disk before sha1sum reads the file.
        out.close();
        const std::string command = "sha1sum '" + path.toStdString() + "'";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char hex[41] = {};
        // The first 40 characters of the output are the digest in hex; the file name after them is
        // left unread.
        const std::size_t got = std::fread(hex, 1, 40, pipe);
        ASSERT_EQ(pclose(pipe), 0);
        ASSERT_EQ(got, 40u);
        const QByteArray expected = QByteArray::fromHex(QByteArray(hex, 40));
        const DigestField field = computeEntryDigest(
            kDigestSha1, bytesOf(data.constData()), static_cast<std::size_t>(data.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field.bytes), kDigestBytes), expected);
    }
}

// Data added in pieces that cut the 64-byte blocks anywhere, with the result taken between pieces,
// digests as the whole added at once, and SHA-1 as sha1sum gives it.
TEST(ContainerDigest, PiecesDigestAsTheWhole)
{
    QByteArray data(200000, '\0');
    // The contents follow from the index alone, so the sha1 constant below holds on each run.
    // Changing the formula or the size means taking that constant anew.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + i / 7) & 0xFF);
    // Sizes 1 and 63 complete one block, 64 is a whole block, 65 runs one byte over, and 127
    // brings the total to 320, again a multiple of 64.
    const std::size_t pieces[] = { 1, 63, 64, 65, 127, 4096, 70001 };
    // sha1sum of the data.
    const QByteArray sha1 = QByteArray::fromHex("af1e4266bc337f13daf2f79b470c0066bad05c3b");
    for (const std::uint8_t kind : { kDigestSha1, kDigestCrc }) {
        SCOPED_TRACE(int(kind));
        const DigestField whole = computeDigest(kind, bytesOf(data.constData()), std::size_t(data.size()));
        DigestAccumulator accumulator(kind);
        std::size_t at = 0;
        for (std::size_t i = 0; at < std::size_t(data.size()); ++i) {
            // The last piece is cut to what remains: after 20 pieces 46750 bytes are left, fewer
            // than the 70001 whose turn it is.
            const std::size_t size = std::min(pieces[i % std::size(pieces)], std::size_t(data.size()) - at);
            accumulator.add(bytesOf(data.constData()) + at, size);
            at += size;
            (void)accumulator.result();
        }
        EXPECT_TRUE(accumulator.result() == whole);
        if (kind == kDigestSha1) {
            EXPECT_EQ(
                QByteArray(reinterpret_cast<const char*>(whole.bytes), kDigestBytes).toHex(), sha1.toHex());
        }
    }
}

TEST(ContainerDigest, EntryCrcIsComparedOnFourBytesOnly)
{
    DigestField stored = computeEntryDigest(kDigestCrc, bytesOf("xy"), 2);
    const DigestField computed = stored;
    // Byte 10 lies past the four CRC bytes, so a difference there is ignored; byte 3 is the last
    // one that counts.
    stored.bytes[10] = 0x55;
    EXPECT_TRUE(entryDigestMatches(stored, computed));
    stored.bytes[3] ^= 1;
    EXPECT_FALSE(entryDigestMatches(stored, computed));
}

} // namespace
