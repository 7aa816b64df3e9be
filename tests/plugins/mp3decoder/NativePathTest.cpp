// The decoder plug-in may not link the platform library, so plugins/api/NativePath.h carries its
// own copy of the platform's rule for names that are not UTF-8. The two must agree byte for byte:
// a name the player decoded with platform::decodeFileName has to reach the same file when the
// plug-in opens it.
#include "platform/LocalFiles.h"
#include "plugins/api/NativePath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(NativePath, EncodesNamesAsThePlatformDoes)
{
    const struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "plain ASCII", "/home/u/Music/a tune.mp3" },
        { "UTF-8", "/home/u/\xe6\x9b\xb2/\xe6\x98\x9f.mp3" },
        { "Shift_JIS", "/card/\x83\x7d\x83\x93/\x96\x7b\x82\xcc.mp3" },
        { "lone continuation bytes",
            "a\x80\xbf"
            "z.mp3" },
        { "cut sequence at the end", "tune\xe6\x9c" },
        { "overlong slash",
            "a\xc0\xaf"
            "b.mp3" },
        { "overlong three-byte form", "\xe0\x80\xaf.mp3" },
        { "UTF-8 of a surrogate", "\xed\xa0\x80.mp3" },
        { "past U+10FFFF", "\xf4\x90\x80\x80.mp3" },
        { "emoji", "\xf0\x9f\x8e\xb5 \xf0\x9f\x93\x96.mp3" },
        { "every high byte alone", "\xc1\xf5\xf8\xfe\xff" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString decoded = platform::decodeFileName(c.bytes);
        EXPECT_EQ(nativepath::toNative(decoded), c.bytes);
        EXPECT_EQ(nativepath::toNative(decoded), platform::encodeFileName(decoded));
    }
    // Text that no decoded name holds (a lone surrogate outside the escapes) is encoded alike.
    for (const QString& text : { QString(QChar(0xDC41)), QString(QChar(0xD83C)) + QLatin1String("x"),
             QString::fromUtf16(u"\xDCFF\xD83C\xDFB5") }) {
        SCOPED_TRACE(text.toUtf8().toHex(' ').toStdString());
        EXPECT_EQ(nativepath::toNative(text), platform::encodeFileName(text));
    }
}

// A skin shows a file name as the player's lists do.
TEST(NativePath, ShowsNamesAsThePlatformDoes)
{
    const struct Case {
        const char* what;
        QByteArray bytes;
        const char* shown; // UTF-8
    } cases[] = {
        { "UTF-8", "/home/u/\xe6\x9b\xb2.mp3", "/home/u/\xe6\x9b\xb2.mp3" },
        { "Shift_JIS", "/card/\x83\x65\x83\x58\x83\x67.mp3",
            "/card/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.mp3" },
        { "Shift_JIS wave dash", "\x81\x60.mp3", "\xef\xbd\x9e.mp3" },
        { "a lead byte at the end", "a\x83", "a\xef\xbf\xbd" },
        { "neither", "\xff/x", "\xef\xbf\xbd/x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString decoded = platform::decodeFileName(c.bytes);
        EXPECT_EQ(nativepath::displayName(decoded), QString::fromUtf8(c.shown));
        EXPECT_EQ(nativepath::displayName(decoded), platform::displayFileName(decoded));
    }
}

// A tune with a Shift_JIS name, as the player names it, is the same regular file to the plug-in.
TEST(NativePath, OpensTheFileThePlatformNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/\x8b\xc8.mp3";
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ID3", 3), 3);
    ::close(fd);
    const QString name = platform::decodeFileName(bytes);
    EXPECT_EQ(
        platform::fileStatus(platform::encodeFileName(name).constData()).kind, platform::FileKind::Regular);
    EXPECT_EQ(nativepath::kindOf(name), nativepath::FileKind::Regular);
    QFile file(name);
    QString why;
    ASSERT_TRUE(nativepath::openRegularFile(file, &why)) << why.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("ID3"));
}

} // namespace
