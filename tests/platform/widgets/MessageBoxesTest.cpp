// Message boxes on a device narrower than the real screen: a line too wide for the device is left
// to wrap, and a long path (no blank to break the line at) wraps too, so that the box is no wider
// than the device's screen.
#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxes, TextsWiderThanTheDeviceWrapWithinItsWidth)
{
    static int argc = 1;
    static char name[] = "platform_widgets_test";
    static char* argv[] = { name, nullptr };
    if (!QApplication::instance())
        new QApplication(argc, argv);
    const int device = 480;
    ASSERT_GE(QGuiApplication::primaryScreen()->availableGeometry().width(), device + 200);
    qputenv("PLATFORM_SCREEN_SIZE", QByteArray::number(device) + "x640");
    // One line wider than the device but narrow enough for the real screen.
    const QFontMetrics metrics(QMessageBox().font());
    QString line = QStringLiteral("The same file already exists or a name is inaccurate:");
    while (metrics.horizontalAdvance(line) < device + 40)
        line += QStringLiteral(" word");
    const QString path
        = QStringLiteral("/home/someone/Documents/Music_Files/a_folder_of_tunes_with_a_long_name/"
                         "another_folder_inside_it/the_tune_with_the_longest_name_of_all.mp3");
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        { "a plain line", line },
        { "a path in rich text", QStringLiteral("<p>Unable to find<br>") + path },
        { "a path in plain text", QStringLiteral("Unable to remove file ") + path },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSize shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->frameGeometry().size();
            box->accept();
        });
        platform::showWarningMessage(nullptr, QStringLiteral("Error"), c.text);
        EXPECT_GT(shown.width(), 0);
        EXPECT_LE(shown.width(), device) << shown.width();
    }
    qunsetenv("PLATFORM_SCREEN_SIZE");
}

} // namespace
