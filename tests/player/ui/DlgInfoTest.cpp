// The file information dialog over tunes made with sox and lame (Japanese tags) and read by the
// build's MP3 decoder plug-in: the pages show what the decoder and the attribute record say; a
// picture chosen in the file chooser, removed, or given to the tunes of the same artist or
// folder ends up in the index files on disk as the user meant, naming the same picture from
// every tune's own folder. Offscreen; the file chooser is answered as a user would.
#include "player/ui/dialogs/info/DlgInfo.h"
#include "player/ui/dialogs/info/SameTunes.h"

#include "player/core/DlgError.h"
#include "player/core/EffectImageStore.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/MediaLookup.h"
#include "player/library/MusicLibraryServices.h"
#include "plugins/api/MediaInfo.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/SampleMusic.h"
#include "tests/support/player/TestApplication.h"

#include "tests/support/modal/ModalWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Drives DlgInfo through its named child widgets and checks the labels it shows and the index
// files it leaves on disk. SetUp() copies the sample tunes into a temporary home and connects the
// global object, the library services, the decoder plug-in and an error presenter that only notes
// message numbers. To choose a picture, a test first queues the answer with answerChooser() and
// then clicks btnRef; OK is what writes. Results are read back as raw bytes with indexOf() or
// through a fresh store with pictureOf(). PrintTo() is in the global namespace, like QString, so
// that GoogleTest finds it and prints readable text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Takes the place of a message box, so no test waits for a user. Tests compare the whole list, so
// an additional message fails them just as a missing one does.
struct RecordingPresenter final : DlgErrorPresenter {
    bool present(const DlgError::Shown& box) override
    {
        shown << box.number;
        return false;
    }
    QList<int> shown;
};

class DlgInfoTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since widgets can only be made when a
    // QApplication exists.
    static void SetUpTestSuite()
    {
        playertest::testApplication<QApplication>();
        // The toolkit's file chooser keeps its history in the user's settings, whose folder the
        // toolkit finds once: kept in one folder of the whole run, not in the first test's home.
        static QTemporaryDir toolkitSettings;
        // The folder object is static, so the path stays valid after this function returns and for
        // the tests that follow.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, toolkitSettings.path());
    }

    void SetUp() override
    {
        // Without the tools the test is skipped here with global and services still null.
        // TearDown() runs even then, and resetting an empty pointer does no harm.
        const QString samples = sampleMusic();
        if (samples.isEmpty())
            GTEST_SKIP() << "sox or lame is missing";
        // The tests write index folders beside the tunes, so they work on a copy. cp puts the
        // folder into the home under its own name, which has to be Music_Files for the paths
        // below. The -a option keeps the modification times.
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), samples, home.path() }), 0);
        music = home.path() + QStringLiteral("/Music_Files");
        // These two paths end in a slash and music does not, so file names are appended directly
        // to them.
        seasons = music + QStringLiteral("/季節の歌/");
        practice = music + QStringLiteral("/音の練習/");
        // The services are built on a reference to the global object, so it has to exist first.
        global = std::make_unique<GlobalObj>();
        services = std::make_unique<MusicLibraryServices>(*global);
        setLibraryServices(services.get());
        // The plug-ins are looked up below the build folder named by LUMEN_BINARY_DIR, so the
        // variable must be set when the tests run.
        global->setPluginManager(std::make_unique<PluginManager>(
            QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + QStringLiteral("/bin/plugins/music")));
        // Stops the test here when the MP3 decoder did not load; otherwise the same cause would
        // show up later as a row of wrong labels.
        ASSERT_TRUE(global->pluginManager()->isSupportedExtension(QStringLiteral("mp3")));
        DlgError::setPresenter(&presenter, global.get());
    }
    void TearDown() override
    {
        // The presenter and the services are registered outside the fixture by pointer. Both are
        // taken back before the objects they point to are destroyed.
        DlgError::setPresenter(nullptr);
        setLibraryServices(nullptr);
        global.reset();
    }

    // The tune's records as the main window's information command fills them.
    MediaInfo readTune(const QString& path, CodecInfo& codec)
    {
        MediaInfo media = mediaInfoForPath(path);
        libraryServices().fillCodecInfo(media, codec, false);
        return media;
    }
    // Reads the tune as the dialog tests do and stores it as a library entry. The order of the
    // calls becomes the library order, which decides the order in which sameTunes() returns its
    // matches.
    void addToLibrary(const QString& path)
    {
        CodecInfo codec;
        const MediaInfo media = readTune(path, codec);
        global->libraryKeys << path;
        global->libraryEntries.insert(path, makeLibraryEntry(media, QFileInfo(path).lastModified()));
    }
    // A picture file of the given size and colour.
    QString writePicture(const QString& path, QSize size, Qt::GlobalColor colour)
    {
        // QImage::save() does not create folders, and many pictures go into an "snq" folder that
        // does not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // The format is named, so the file is a PNG whatever its name ends in.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A missing label gives a text of its own, so it cannot pass for a label that is there but
    // empty, as lastPlayValue is for a tune never played.
    static QString value(const QDialog& dialog, const char* name)
    {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The coding rows are separate labels that share one object name, so all children of that name
    // are collected.
    static QStringList formatRows(const QDialog& dialog)
    {
        QStringList rows;
        // Children in the order they were made, which is row order.
        for (const QLabel* label : dialog.findChildren<QLabel*>(QStringLiteral("formatValue")))
            rows << label->text();
        return rows;
    }
    static QStringList tabTitles(const QDialog& dialog)
    {
        const auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("TabWidget2"));
        QStringList titles;
        // The null check sits in the loop condition, so a dialog without the tab widget gives an
        // empty list and no crash.
        for (int i = 0; tabs && i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        return titles;
    }
    // Picks `path` in the next file chooser (or cancels it when empty).
    void answerChooser(const QString& path)
    {
        // Cleared first, so a chooser that never opens leaves an empty caption and not the one
        // from an earlier call.
        chooserCaption.clear();
        // This only queues the answer and must come before the click that opens the chooser,
        // because that click returns only when the chooser has been answered. The path is copied
        // into the lambda, as the caller's string may be gone when it runs.
        modaltest::whenShown<QFileDialog>(
            QStringLiteral("picture chooser"), [this, path](QFileDialog& chooser) {
                chooserCaption = chooser.windowTitle();
                modaltest::answerFileChooser(chooser, path);
            });
    }
    // The named button must exist, as the result is used without a check. A disabled button
    // ignores click(), so a test can only do here what a user could.
    static void click(QDialog& dialog, const char* name)
    {
        dialog.findChild<QPushButton*>(QLatin1String(name))->click();
    }
    // The kind is a SameTuneKind value used as the index in its combo box. Scope 0 is "Unsetting",
    // which passes over tunes that already have an index, and scope 1 is "All", which replaces
    // those too.
    static void setSame(QDialog& dialog, int kind, int scope)
    {
        dialog.findChild<QCheckBox*>(QStringLiteral("sameCheck"))->setChecked(true);
        dialog.findChild<QComboBox*>(QStringLiteral("kindCombo"))->setCurrentIndex(kind);
        dialog.findChild<QComboBox*>(QStringLiteral("scopeCombo"))->setCurrentIndex(scope);
    }
    // Goes through the real button, so the dialog itself decides whether to close or, when saving
    // fails, to stay open.
    static void pressOk(QDialog& dialog)
    {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    // A missing file and an empty one both give an empty array. Tests that must tell them apart
    // ask QFileInfo::exists().
    static QByteArray indexOf(const QString& tune)
    {
        QFile file(EffectImageStore::indexPathOfTune(tune));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The picture a fresh store of the tune (as the playing view reads it) finds at the start.
    static QString pictureOf(const QString& tune)
    {
        // A new store for each call, so the answer comes from the files and not from anything the
        // dialog or the global store still holds in memory.
        EffectImageStore store(true);
        store.loadIndex(tune, false);
        store.imageAt(0, true);
        return store.imagePathAt(0);
    }

    // Declared first and therefore destroyed last, after the objects that work with files inside
    // it.
    TempHome home;
    std::unique_ptr<MusicLibraryServices> services;
    std::unique_ptr<GlobalObj> global;
    RecordingPresenter presenter;
    QString music;
    QString seasons;
    QString practice;
    QString chooserCaption;
};

TEST_F(DlgInfoTest, FilePageShowsTheDecodersTagsAndCoding)
{
    const QString path = seasons + QStringLiteral("01_haru.mp3");
    CodecInfo codec;
    const MediaInfo media = readTune(path, codec);
    // The null pointer stands for a tune without an attribute record, which is why the dialog has
    // two tabs further down and not three.
    DlgInfo dialog(global.get(), media, codec, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Information"));
    EXPECT_EQ(value(dialog, "fileNameLabel"), QStringLiteral("01_haru.mp3"));
    EXPECT_EQ(value(dialog, "titleValue"), QStringLiteral("春の和音"));
    EXPECT_EQ(value(dialog, "artistValue"), QStringLiteral("桜木みどり"));
    EXPECT_EQ(value(dialog, "albumValue"), QStringLiteral("季節の歌 - 1"));
    // sox made six seconds; the tag says Pop.
    EXPECT_EQ(value(dialog, "playTimeValue"), QStringLiteral("00:06     Genre: Pop"));
    // The size is a whole-number division that drops the rest: 73000 bytes would show as 71 KB.
    EXPECT_EQ(value(dialog, "sizeValue"), QStringLiteral("%1 KB").arg(QFileInfo(path).size() / 1024));
    // The date depends on when the sample was made, so no fixed text can be expected.
    EXPECT_FALSE(value(dialog, "dateValue").isEmpty());
    // lame wrote MPEG-1 Layer III at a constant 96 kbit/s, for which it takes the sound down to
    // 32 kHz (as the file(1) command reads the first frame too).
    const QStringList rows = formatRows(dialog);
    // An ASSERT, because at() below needs the rows to exist.
    ASSERT_EQ(rows.size(), 3) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows.at(0), QStringLiteral("MPEG-1 Layer 3"));
    EXPECT_EQ(rows.at(2), QStringLiteral("96kbps, 32.0kHz"));
    // The decoder gives its description as one text with line feeds, and each line becomes a row
    // of its own. This also covers the middle row, which is not spelled out above.
    EXPECT_EQ(rows, codec.display.split(QLatin1Char('\n')));
    // Outside the library: no attributes page; no picture: the empty frame and no controls.
    EXPECT_EQ(
        tabTitles(dialog), (QStringList { QStringLiteral("File info"), QStringLiteral("Effect image") }));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnDel"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("sameCheck"))->isEnabled());
}

TEST_F(DlgInfoTest, AlbumTrackAndPlayTimeRows)
{
    struct Case {
        const char* name;
        int track;
        int playTime;
        const char* genre;
        const char* album;
        const char* time;
    };
    // Minutes do not roll over into hours: 3725 seconds are 62 * 60 + 5, shown as 62:05. Track
    // numbers 0 and -1 both leave the album name alone. An unknown play time of -1 shows a dash,
    // while 0 is a real time of 00:00. An empty genre drops the Genre part together with its
    // label.
    const Case cases[] = {
        { "track shown", 7, 3725, "", "Disc - 7", "62:05" },
        { "track 0: album only", 0, 59, "", "Disc", "00:59" },
        { "no track", -1, 0, "Jazz", "Disc", "00:00     Genre: Jazz" },
        { "unknown play time", 2, -1, "Jazz", "Disc - 2", "-     Genre: Jazz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaInfo media = mediaInfoForPath(seasons + QStringLiteral("01_haru.mp3"));
        // The tags are set by hand, so the rows are checked without the decoder; codec stays empty
        // for the same reason.
        media.album = QStringLiteral("Disc");
        media.track = c.track;
        media.playTime = c.playTime;
        media.genre = QLatin1String(c.genre);
        CodecInfo codec;
        DlgInfo dialog(global.get(), media, codec, nullptr);
        EXPECT_EQ(value(dialog, "albumValue"), QLatin1String(c.album));
        EXPECT_EQ(value(dialog, "playTimeValue"), QLatin1String(c.time));
    }
    // Up to 40 characters are shown whole. With 41 the name is cut to 37 and three dots are added,
    // which makes 40 again.
    EXPECT_EQ(DlgInfo::shownFileName(QString(40, QLatin1Char('n'))), QString(40, QLatin1Char('n')));
    EXPECT_EQ(DlgInfo::shownFileName(QString(41, QLatin1Char('n'))), QString(37, QLatin1Char('n')) + "...");
}

TEST_F(DlgInfoTest, PlayPageShowsTheAttributeRecord)
{
    CodecInfo codec;
    const MediaInfo media = readTune(practice + QStringLiteral("ra_440.mp3"), codec);
    MusicInfo attributes;
    attributes.rate = 4;
    attributes.playCount = 12;
    attributes.comment = QStringLiteral("朝に聴く");
    {
        // Passing a record is what adds the "Play info" page between the other two.
        DlgInfo dialog(global.get(), media, codec, &attributes);
        EXPECT_EQ(tabTitles(dialog),
            (QStringList {
                QStringLiteral("File info"), QStringLiteral("Play info"), QStringLiteral("Effect image") }));
        EXPECT_EQ(value(dialog, "rateValue"), QStringLiteral("4"));
        EXPECT_EQ(value(dialog, "playCountValue"), QStringLiteral("12"));
        EXPECT_EQ(value(dialog, "lastPlayValue"), QString()); // never played
        EXPECT_EQ(value(dialog, "commentValue"), attributes.comment);
    }
    // The text for this date depends on the local time zone, so the test asks only that there is
    // one.
    attributes.lastPlayDate = 1700000000u;
    DlgInfo dialog(global.get(), media, codec, &attributes);
    EXPECT_FALSE(value(dialog, "lastPlayValue").isEmpty());
}

TEST_F(DlgInfoTest, PictureSizeFitsTheBoxKeepingItsAspect)
{
    struct Case {
        QSize image;
        QSize shown;
    };
    // The box is 500 by 200, small pictures are enlarged to it, and fractions are dropped. 1001 by
    // 400 is just wider than 2.5 to 1, so the width sets the scale: 500 * 400 / 1001 = 199.8,
    // shown as 199. 40 by 300 is limited by its height: 200 * 40 / 300 = 26.7, shown as 26. For
    // 5000 by 1 the height would come out as 0 and is raised to 1.
    const Case cases[] = {
        { { 100, 100 }, { 200, 200 } }, { { 1000, 400 }, { 500, 200 } }, // exactly 2.5: by height
        { { 1001, 400 }, { 500, 199 } }, { { 300, 100 }, { 500, 166 } }, { { 40, 300 }, { 26, 200 } },
        { { 5000, 1 }, { 500, 1 } }, // a hairline keeps one pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(DlgInfo::fittedImageSize(c.image), c.shown) << c.image.width() << "x" << c.image.height();
}

TEST_F(DlgInfoTest, ChosenPictureIsWrittenToTheIndexByItsFullPath)
{
    const QString tune = seasons + QStringLiteral("02_natsu.mp3");
    const QString picture
        = writePicture(home.path() + QStringLiteral("/Pictures/wide.png"), { 300, 100 }, Qt::red);
    // The player's own store holds another tune; OK must make it read again.
    global->effectImages().loadIndex(seasons + QStringLiteral("01_haru.mp3"), false);
    CodecInfo codec;
    const MediaInfo media = readTune(tune, codec);
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    answerChooser(picture);
    click(dialog, "btnRef");
    EXPECT_EQ(chooserCaption, QStringLiteral("Select Image"));
    const auto* shown = dialog.findChild<QLabel*>(QStringLiteral("PixmapLabel1"));
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false for a
    // label on a tab page that is not in front.
    EXPECT_FALSE(shown->isHidden());
    // The 300 by 100 picture scaled to the full width: 500 * 100 / 300 = 166.
    EXPECT_EQ(shown->size(), QSize(500, 166));
    EXPECT_TRUE(dialog.findChild<QGroupBox*>(QStringLiteral("noImage"))->isHidden());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnDel"))->isEnabled());
    EXPECT_TRUE(indexOf(tune).isEmpty()); // nothing is written before OK
    pressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The picture lies outside the tune's "snq" folder, so the index has to carry its absolute
    // path. Only the end is compared, as other lines come before this one.
    EXPECT_TRUE(indexOf(tune).endsWith("#SNQINF:0\t" + picture.toUtf8() + "\n"))
        << indexOf(tune).toStdString();
    EXPECT_EQ(pictureOf(tune), picture);
    // With an empty key the global store no longer claims to hold a tune, so the next load reads
    // the index from disk.
    EXPECT_TRUE(global->effectImages().key().isEmpty());
    EXPECT_TRUE(presenter.shown.isEmpty());
}

// The chooser's file-name field takes the keyboard focus when its window becomes active, which
// may come before or after the chooser is answered: the picture is taken either way.
TEST_F(DlgInfoTest, ChooserAnsweredBeforeOrAfterItsNameFieldHasTheFocus)
{
    const QString tune = seasons + QStringLiteral("02_natsu.mp3");
    const QString picture = writePicture(home.path() + QStringLiteral("/sun.png"), { 80, 40 }, Qt::red);
    CodecInfo codec;
    const MediaInfo media = readTune(tune, codec);
    // OK is not pressed in either round, so the second dialog starts without an index, just like
    // the first.
    for (const bool focused : { false, true }) {
        SCOPED_TRACE(focused ? "field focused" : "field not focused yet");
        DlgInfo dialog(global.get(), media, codec, nullptr);
        dialog.show();
        modaltest::whenShown<QFileDialog>(
            QStringLiteral("picture chooser"), [focused, picture](QFileDialog& chooser) {
                if (focused) {
                    chooser.activateWindow();
                    // A field has the keyboard focus only while its window is active, so the focus
                    // cannot be set before this wait is over.
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
                    // This is the object name of the name field in Qt's own file dialog; a native
                    // chooser has no such child widget.
                    auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(field, nullptr);
                    field->setFocus();
                    ASSERT_TRUE(field->hasFocus());
                }
                modaltest::answerFileChooser(chooser, picture);
            });
        click(dialog, "btnRef");
        EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("PixmapLabel1"))->isHidden());
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnDel"))->isEnabled());
    }
}

TEST_F(DlgInfoTest, PictureThatCannotBeReadGivesMessage23AndChangesNothing)
{
    const QString tune = seasons + QStringLiteral("02_natsu.mp3");
    const QString notPicture = home.path() + QStringLiteral("/notes.png");
    // The name ends in .png but the content is text, so the file passes as a picture by name and
    // fails only when it is decoded.
    writeFileBytes(notPicture, "not a picture\n");
    CodecInfo codec;
    const MediaInfo media = readTune(tune, codec);
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    answerChooser(notPicture);
    click(dialog, "btnRef");
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::FileCannotBeRead });
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnDel"))->isEnabled());
    // OK after a failed choice must behave as if nothing had been chosen, so no index may appear.
    pressOk(dialog);
    EXPECT_FALSE(QFileInfo::exists(EffectImageStore::indexPathOfTune(tune)));
}

TEST_F(DlgInfoTest, RemoveDeletesTheIndexOnlyOfATuneThatHadAPicture)
{
    const QString withPicture = seasons + QStringLiteral("03_aki.mp3");
    const QString without = seasons + QStringLiteral("04_fuyu.mp3");
    writePicture(seasons + QStringLiteral("snq/moon.png"), { 64, 64 }, Qt::yellow);
    // An index entry without a folder in its name is looked up in the "snq" folder beside the
    // tune, here snq/moon.png.
    writeFileBytes(EffectImageStore::indexPathOfTune(withPicture), "#SNQTVXVGA\n#SNQINF:0\tmoon.png\n");
    for (const QString& tune : { withPicture, without }) {
        SCOPED_TRACE(tune.toStdString());
        CodecInfo codec;
        const MediaInfo media = readTune(tune, codec);
        DlgInfo dialog(global.get(), media, codec, nullptr);
        dialog.show();
        const bool had = tune == withPicture;
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("PixmapLabel1"))->isHidden(), !had);
        EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("noImage"))->isHidden(), had);
        // The slot is called directly because btnDel is disabled for a tune without a picture, and
        // a click on it would do nothing.
        dialog.slotRemove();
        EXPECT_FALSE(dialog.findChild<QGroupBox*>(QStringLiteral("noImage"))->isHidden());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("sameCheck"))->isEnabled());
        pressOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // For the first tune this means its index was deleted, for the second that OK did not
        // create one.
        EXPECT_FALSE(QFileInfo::exists(EffectImageStore::indexPathOfTune(tune)));
    }
    // Removing deletes only the index. The picture stays, as other tunes may name it too.
    EXPECT_TRUE(QFileInfo::exists(seasons + QStringLiteral("snq/moon.png")));
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(DlgInfoTest, RemoveThenANewChoiceWritesTheIndexAgain)
{
    const QString tune = seasons + QStringLiteral("03_aki.mp3");
    writePicture(seasons + QStringLiteral("snq/moon.png"), { 64, 64 }, Qt::yellow);
    const QString sun = writePicture(home.path() + QStringLiteral("/sun.png"), { 80, 40 }, Qt::red);
    writeFileBytes(EffectImageStore::indexPathOfTune(tune), "#SNQTVXVGA\n#SNQINF:0\tmoon.png\n");
    CodecInfo codec;
    const MediaInfo media = readTune(tune, codec);
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    // The removal is only pending until OK. The choice that follows has to replace it; otherwise
    // OK would delete the index and drop the new picture.
    dialog.slotRemove();
    answerChooser(sun);
    click(dialog, "btnRef");
    pressOk(dialog);
    EXPECT_EQ(pictureOf(tune), sun);
}

TEST_F(DlgInfoTest, SameArtistAcrossFoldersGetsThePictureFromTheirOwnIndexes)
{
    // Two tunes of one artist in two folders, a third of another artist, all in the library.
    const QString haru = seasons + QStringLiteral("01_haru.mp3");
    const QString natsu = seasons + QStringLiteral("02_natsu.mp3");
    const QString ra = practice + QStringLiteral("ra_440.mp3");
    const QString sweep = practice + QStringLiteral("sweep.mp3");
    for (const QString& path : { haru, natsu, ra, sweep })
        addToLibrary(path);
    // The same artist as the seasons' tunes, tagged by hand in the library.
    MediaInfo retagged;
    parseLibraryEntry(global->libraryEntries.value(ra), retagged);
    // Only the library entry changes; the tag in the file stays as it was. That this tune gets the
    // picture further down shows that the artist is matched against the library and not against
    // the files.
    retagged.artist = QStringLiteral("桜木みどり");
    retagged.fileInfo = QFileInfo(ra);
    // Inserting under the same path replaces the old entry. The key list is left alone, so the
    // tune keeps its place in the library order.
    global->libraryEntries.insert(ra, makeLibraryEntry(retagged, QFileInfo(ra).lastModified()));

    // The picture lies in the first tune's own "snq" folder, so its index names it relatively.
    const QString picture = writePicture(seasons + QStringLiteral("snq/spring.png"), { 120, 90 }, Qt::green);
    CodecInfo codec;
    const MediaInfo media = readTune(haru, codec);
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    answerChooser(picture);
    click(dialog, "btnRef");
    // None of these tunes has an index yet, so scope 0 reaches each match.
    setSame(dialog, int(SameTuneKind::Artist), 0);
    pressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(presenter.shown.isEmpty());

    EXPECT_TRUE(indexOf(haru).endsWith("#SNQINF:0\tspring.png\n"));
    // This tune is in the same folder as the first one, so the short relative name leads to the
    // same picture.
    EXPECT_TRUE(indexOf(natsu).endsWith("#SNQINF:0\tspring.png\n"));
    // In another folder a relative name would find that folder's own "snq/spring.png".
    EXPECT_TRUE(indexOf(ra).contains("#SNQINF:0\t/")) << indexOf(ra).toStdString();
    for (const QString& tune : { haru, natsu, ra })
        EXPECT_EQ(pictureOf(tune), picture) << tune.toStdString();
    // The tune by the other artist must not even get an empty index.
    EXPECT_FALSE(QFileInfo::exists(EffectImageStore::indexPathOfTune(sweep)));
}

TEST_F(DlgInfoTest, SameFolderUnsettingKeepsOtherIndexesAndSkipsOtherFiles)
{
    const QString aki = seasons + QStringLiteral("03_aki.mp3");
    const QString fuyu = seasons + QStringLiteral("04_fuyu.mp3");
    // A file in the same folder that is no tune; sharing by folder has to pass over it.
    writeFileBytes(seasons + QStringLiteral("liner notes.txt"), "notes\n");
    writePicture(seasons + QStringLiteral("snq/moon.png"), { 64, 64 }, Qt::yellow);
    const QByteArray akiIndex = "#SNQTVXVGA\n#SNQINF:0\tmoon.png\n";
    writeFileBytes(EffectImageStore::indexPathOfTune(aki), akiIndex);
    const QString picture = writePicture(music + QStringLiteral("/cover.png"), { 50, 50 }, Qt::blue);

    CodecInfo codec;
    const MediaInfo media = readTune(fuyu, codec);
    // Nothing was added to the library here, so folder matches come from the disk. They are sorted
    // by name and include the tune itself.
    EXPECT_EQ(sameTunes(global.get(), fuyu, media, SameTuneKind::Folder),
        (QStringList {
            seasons + QStringLiteral("01_haru.mp3"), seasons + QStringLiteral("02_natsu.mp3"), aki, fuyu }));
    {
        DlgInfo dialog(global.get(), media, codec, nullptr);
        dialog.show();
        answerChooser(picture);
        click(dialog, "btnRef");
        setSame(dialog, int(SameTuneKind::Folder), 0); // "Unsetting"
        pressOk(dialog);
    }
    // Compared byte for byte, since an index rewritten with the same picture would also break the
    // promise of "Unsetting".
    EXPECT_EQ(readFileBytes(EffectImageStore::indexPathOfTune(aki)), akiIndex);
    for (const char* name : { "01_haru.mp3", "02_natsu.mp3", "04_fuyu.mp3" })
        EXPECT_EQ(pictureOf(seasons + QLatin1String(name)), picture) << name;
    // An index is named after its tune with the ending .snq, so this is the file a wrongly
    // included text file would have left.
    EXPECT_FALSE(QFileInfo::exists(seasons + QStringLiteral("snq/liner notes.snq")));

    // "All" replaces the index that was kept.
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    // No picture is chosen this time. The dialog starts with the one that the tune's index has
    // named since the first round, and OK hands that to the others.
    setSame(dialog, int(SameTuneKind::Folder), 1);
    pressOk(dialog);
    EXPECT_EQ(pictureOf(aki), picture);
}

TEST_F(DlgInfoTest, SameTagMatchesExactlyAndEmptyMatchesOnlyEmpty)
{
    const QString untagged = practice + QStringLiteral("untagged.mp3");
    const QString ra = practice + QStringLiteral("ra_440.mp3");
    const QString sweep = practice + QStringLiteral("sweep.mp3");
    const QString haru = seasons + QStringLiteral("01_haru.mp3");
    for (const QString& path : { sweep, untagged, haru, ra })
        addToLibrary(path);
    CodecInfo codec;
    const MediaInfo plain = readTune(untagged, codec);
    const MediaInfo tagged = readTune(ra, codec);
    // A tune without an artist or genre matches only tunes that lack it too, so the three tagged
    // ones stay out.
    EXPECT_EQ(sameTunes(global.get(), untagged, plain, SameTuneKind::Artist), QStringList { untagged });
    EXPECT_EQ(sameTunes(global.get(), untagged, plain, SameTuneKind::Genre), QStringList { untagged });
    EXPECT_EQ(sameTunes(global.get(), ra, tagged, SameTuneKind::Artist),
        (QStringList { sweep, ra })); // library order
    EXPECT_EQ(sameTunes(global.get(), ra, tagged, SameTuneKind::Album), (QStringList { sweep, ra }));
    MediaInfo near = tagged;
    // Tags are compared without trimming. The added blank leaves the list empty, and even the tune
    // itself drops out, because its library entry has the name without the blank.
    near.artist += QLatin1Char(' ');
    EXPECT_TRUE(sameTunes(global.get(), ra, near, SameTuneKind::Artist).isEmpty());
}

TEST_F(DlgInfoTest, IndexThatCannotBeWrittenGivesMessage16AndTheDialogStaysOpen)
{
    const QString tune = seasons + QStringLiteral("02_natsu.mp3");
    // A plain file where the index folder belongs.
    writeFileBytes(seasons + QStringLiteral("snq"), "in the way\n");
    const QString picture = writePicture(home.path() + QStringLiteral("/sun.png"), { 80, 40 }, Qt::red);
    CodecInfo codec;
    const MediaInfo media = readTune(tune, codec);
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    answerChooser(picture);
    click(dialog, "btnRef");
    pressOk(dialog);
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::UnableToSave });
    // The tune's own index could not be saved, so the dialog does not close and the choice is not
    // lost.
    EXPECT_TRUE(dialog.isVisible());
    // The file in the way must not be deleted or replaced to make room for the folder.
    EXPECT_EQ(readFileBytes(seasons + QStringLiteral("snq")), "in the way\n");
}

TEST_F(DlgInfoTest, SharingStopsAtTheFirstIndexThatCannotBeWritten)
{
    const QString haru = seasons + QStringLiteral("01_haru.mp3");
    const QString natsu = seasons + QStringLiteral("02_natsu.mp3");
    const QString ra = practice + QStringLiteral("ra_440.mp3");
    const QString sweep = practice + QStringLiteral("sweep.mp3");
    for (const QString& path : { haru, ra, natsu }) // library order: the failing folder between
        addToLibrary(path);
    MediaInfo retagged;
    parseLibraryEntry(global->libraryEntries.value(ra), retagged);
    // Gives this tune the album of the first one, so that sharing by album reaches into the second
    // folder.
    retagged.album = QStringLiteral("季節の歌");
    retagged.fileInfo = QFileInfo(ra);
    global->libraryEntries.insert(ra, makeLibraryEntry(retagged, QFileInfo(ra).lastModified()));
    // Only the practice folder is blocked. The dialog's own tune lies in the other folder, so its
    // index can still be written.
    writeFileBytes(practice + QStringLiteral("snq"), "in the way\n");
    const QString picture = writePicture(home.path() + QStringLiteral("/sun.png"), { 80, 40 }, Qt::red);
    CodecInfo codec;
    const MediaInfo media = readTune(haru, codec);
    DlgInfo dialog(global.get(), media, codec, nullptr);
    dialog.show();
    answerChooser(picture);
    click(dialog, "btnRef");
    setSame(dialog, int(SameTuneKind::Album), 1);
    pressOk(dialog);
    // Unlike a failure with the tune's own index, a failure while sharing still closes the dialog,
    // because the tune itself was saved. The message comes once.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::UnableToSave });
    EXPECT_EQ(pictureOf(haru), picture);
    EXPECT_TRUE(pictureOf(natsu).isEmpty()) << "after the failure nothing more is written";
    EXPECT_TRUE(pictureOf(sweep).isEmpty());
}

TEST_F(DlgInfoTest, DialogAtScaleOneAndTwo)
{
    const QString tune = seasons + QStringLiteral("01_haru.mp3");
    writePicture(seasons + QStringLiteral("snq/spring.png"), { 320, 200 }, Qt::darkCyan);
    writeFileBytes(EffectImageStore::indexPathOfTune(tune), "#SNQTVXVGA\n#SNQINF:0\tspring.png\n");
    CodecInfo codec;
    const MediaInfo media = readTune(tune, codec);
    MusicInfo attributes;
    attributes.rate = 3;
    attributes.playCount = 5;
    attributes.comment = QStringLiteral("春");
    for (int scale : { 1, 2 }) {
        // Set before the dialog is built, so that its layout is made at this scale.
        global->resolutionScale = scale;
        DlgInfo dialog(global.get(), media, codec, &attributes);
        dialog.show();
        // At least 240 pixels at scale 1 and 480 at scale 2.
        EXPECT_GE(dialog.width(), 240 * scale);
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("TabWidget2"));
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            // The pictures are for looking at and are not compared with anything. With an
            // attribute record there are three pages, so two scales give six files in the build
            // folder.
            dialog.grab().save(qEnvironmentVariable("LUMEN_BINARY_DIR")
                + QStringLiteral("/player_info_scale%1_page%2.png").arg(scale).arg(page));
        }
    }
}

} // namespace
