// A file named as a book container (".tlf", in any case) is one whatever its first bytes: with its
// magic changed, cut short or empty, or with a version field that is not digits, it is refused
// with the container's message by the viewer's open, by render-page and by tlfdump alike, and
// never shown as text. A good container beside them opens in all three.
#include "StructuredBookFixture.h"

#include "reader/engine/bridges/OpenBook.h"

#include <QProcess>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace structured_test {
namespace {

QString envPath(const char* name)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value ? value : ".");
}

struct ToolRun {
    int status = -1;
    QString output; // standard output and error
};

// Runs a tool of the build; fails naming it when it does not end.
ToolRun runTool(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(envPath("LUMEN_BINARY_DIR") + "/bin/" + tool, arguments);
    ToolRun run;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << tool << " " << arguments.join(' ').toStdString() << " did not end";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

const QString kReadFailed = QString::fromUtf8("この書籍データの\n読み込みに失敗しました。");
const char* const kNoMagic = "書籍データの識別子がありません。";
const char* const kEmpty = "ファイルが空です。";
const char* const kHeaderDamaged = "ヘッダーが壊れています。";

using DamagedContainerHead = StructuredBookTest;

TEST_F(DamagedContainerHead, IsRefusedWithTheContainersMessageByAllThree)
{
    QByteArray good;
    {
        const std::string path = writeBook(documentOf(2), {}, "source.TLF");
        QFile file(QFile::decodeName(path.c_str()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        good = file.readAll();
    }
    ASSERT_TRUE(good.startsWith("TVFA2.00"));

    const struct {
        const char* fileName;
        int at; // where `bytes` overwrite the good container's
        const char* bytes;
        int keep; // bytes kept from the start; -1 all
        const char* fault; // the line naming it; null: the book opens
        const char* tlfdumpLine; // where tlfdump refuses the file before the container reader
    } cases[] = {
        { "GOOD.TLF", 0, "", -1, nullptr, nullptr },
        { "TVFB.TLF", 0, "TVFB", -1, kNoMagic, nullptr },
        { "txfa.tlf", 0, "TXFA", -1, kNoMagic, nullptr },
        { "TVXA.Tlf", 0, "TVXA", -1, kNoMagic, nullptr },
        { "lower.TLF", 0, "tvfa", -1, kNoMagic, nullptr },
        { "PVFB.tLF", 0, "PVFB", -1, kNoMagic, nullptr },
        { "one-byte.TLF", 0, "", 1, kNoMagic, nullptr },
        { "empty.TLF", 0, "", 0, kEmpty, "the file is empty, not a book container" },
        { "version.TLF", 4, "2.x0", -1, kHeaderDamaged, nullptr },
    };
    const QString fonts = envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        QByteArray bytes = good;
        bytes.replace(c.at, static_cast<int>(std::strlen(c.bytes)), c.bytes);
        if (c.keep >= 0)
            bytes.truncate(c.keep);
        const QString path = bookDir + "/" + c.fileName;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const QString message = c.fault ? kReadFailed + "\n" + QString::fromUtf8(c.fault) : QString();

        // The viewer's open.
        frontEndFake->clear();
        const bool opened = openBook(QFile::encodeName(path).toStdString());
        EXPECT_EQ(opened, c.fault == nullptr);
        EXPECT_EQ(::openBook().kind(), c.fault ? BookKind::PlainText : BookKind::Structured);
        EXPECT_FALSE(plainTextFileOpen());
        EXPECT_EQ(frontEndFake->shownWarnings(),
            c.fault ? std::vector<QString> { message } : std::vector<QString> {});
        closeBook();

        // render-page: 1, the engine's message, no page.
        const QString png = bookDir + "/page.png";
        QFile::remove(png);
        const ToolRun render = runTool("render-page", { path, png, "--fonts", fonts });
        EXPECT_EQ(render.status, c.fault ? 1 : 0) << render.output.toStdString();
        EXPECT_EQ(QFile::exists(png), c.fault == nullptr);
        EXPECT_TRUE(render.output.contains(message)) << render.output.toStdString();

        // tlfdump: 1 and the container reader's message, its cause on the first line and the
        // container's fault on a line of its own.
        const ToolRun dump = runTool("tlfdump", { path });
        EXPECT_EQ(dump.status, c.fault ? 1 : 0) << dump.output.toStdString();
        if (c.tlfdumpLine) {
            EXPECT_TRUE(dump.output.contains(QString::fromUtf8(c.tlfdumpLine))) << dump.output.toStdString();
        } else if (c.fault) {
            EXPECT_TRUE(dump.output.contains(
                "tlfdump: " + path + ": cannot open: " + QString(kReadFailed).remove(QLatin1Char('\n'))))
                << dump.output.toStdString();
            EXPECT_TRUE(dump.output.contains("\n" + QString::fromUtf8(c.fault) + "\n"))
                << dump.output.toStdString();
        }
    }
}

} // namespace
} // namespace structured_test
