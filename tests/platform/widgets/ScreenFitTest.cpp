// Top-level windows fitted to the device's screen as they are shown, on the offscreen platform (a
// screen larger than the 480 x 640 device; its windows have a thin frame of their own, less than
// the room kept for a caption bar and borders).
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "platform_widgets_test";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class ScreenFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_GE(screen.width(), 640);
        ASSERT_GE(screen.height(), 640);
        qputenv("PLATFORM_SCREEN_SIZE", "480x640");
        platform::fitWindowsToScreen();
    }
    void TearDown() override { qunsetenv("PLATFORM_SCREEN_SIZE"); }

    QRect screen; // the real screen's free area
};

TEST_F(ScreenFitTest, TheRoomIsTheSmallerOfTheDeviceAndTheScreenLessTheFrame)
{
    const QSize s = screen.size();
    struct Case {
        QByteArray device;
        QSize frame;
        QSize room;
    };
    const Case cases[] = {
        { "480x640", QSize(2, 21), QSize(478, 619) }, { "640x480", QSize(2, 21), QSize(638, 459) },
        // A device taller than the screen, and one larger: the screen bounds the room.
        { "480x" + QByteArray::number(s.height() + 100), QSize(2, 21), QSize(478, s.height() - 21) },
        { QByteArray::number(s.width() + 1) + "x2000", QSize(0, 0), s },
        { "", QSize(10, 40), s - QSize(10, 40) }, // no device size: the real screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.constData());
        qputenv("PLATFORM_SCREEN_SIZE", c.device);
        EXPECT_EQ(platform::windowRoom(c.frame), c.room);
    }
}

TEST_F(ScreenFitTest, ADialogShownLargerThanTheRoomIsMadeSmallerButNeverBelowWhatItNeeds)
{
    const QRect device(0, 0, 480, 640);
    const QSize room = platform::windowRoom();
    ASSERT_LE(room.width(), 472); // room for a caption bar and borders at least
    ASSERT_LE(room.height(), 608);
    struct Case {
        const char* what;
        QSize asked;
        int neededWidth; // of a child the layout must show whole; 0 for none
        QSize shown; // a width of 0: as wide as the layout needs
    };
    const Case cases[] = {
        { "larger than the screen", QSize(1020, 1000), 0, room },
        { "wider only", QSize(900, 200), 0, QSize(room.width(), 200) },
        { "small enough", QSize(300, 200), 0, QSize(300, 200) },
        { "needing more than the room", QSize(1020, 1000), 600, QSize(0, room.height()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* child = new QWidget(&dialog);
        child->setMinimumWidth(c.neededWidth);
        layout->addWidget(child);
        dialog.resize(c.asked);
        dialog.show();
        if (c.shown.width() == 0) {
            EXPECT_EQ(dialog.width(), dialog.minimumSizeHint().width());
            EXPECT_GT(dialog.width(), room.width());
        } else {
            EXPECT_EQ(dialog.width(), c.shown.width());
            // Framed, it lies on the device's screen.
            EXPECT_LE(dialog.frameGeometry().width(), device.width());
        }
        EXPECT_EQ(dialog.height(), c.shown.height());
        EXPECT_LE(dialog.frameGeometry().height(), device.height());
    }
}

TEST_F(ScreenFitTest, AWindowThatIsNoDialogIsMadeSmallerAndPutOnTheScreen)
{
    QWidget window;
    window.resize(1000, 1000);
    window.move(screen.right() - 100, screen.bottom() - 100);
    window.show();
    EXPECT_EQ(window.size(), platform::windowRoom());
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

TEST_F(ScreenFitTest, PopupsAreLeftAsTheyAre)
{
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(600, 700);
    popup.show();
    EXPECT_EQ(popup.size(), QSize(600, 700));
}

} // namespace
