// The boxes of the file operations on a real X server held upright as the handheld is (the test
// command runs this on a private Xvfb on a 480x640 screen): the copy caution and the questions keep
// the lines their texts give, none broken in the middle, while a line wider than the screen still
// wraps inside it; the text shows as given, marks and leading blanks included.
#include "reader/ui/library/BookFileOperations.h"

#include "platform/widgets/MessageBoxes.h"

#include "tests/support/modal/ModalWatch.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

QApplication* application()
{
    static QApplication* app = [] {
        static int argc = 1;
        static char name[] = "ui_fileop_boxes_test";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    return app;
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// What the open box shows, read once it is on the screen; the box is then answered.
struct ShownBox {
    QString plainText;
    QRect label;
    bool wraps = false;
    int widestLine = 0;
    int lineSpacing = 0;
    QRect box;
};

ShownBox showAndRead(const std::function<void()>& open)
{
    ShownBox shown;
    const auto watch
        = modaltest::whenShown<QMessageBox>(QStringLiteral("message box"), [&shown](QMessageBox& box) {
              const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
              if (label) {
                  QTextDocument document;
                  if (label->textFormat() == Qt::RichText)
                      document.setHtml(label->text());
                  else
                      document.setPlainText(label->text());
                  shown.plainText = document.toPlainText();
                  shown.label = label->geometry();
                  shown.wraps = label->wordWrap();
                  const QFontMetrics metrics(label->font());
                  for (const QString& line : shown.plainText.split(QLatin1Char('\n')))
                      shown.widestLine = std::max(shown.widestLine, metrics.horizontalAdvance(line));
                  shown.lineSpacing = metrics.lineSpacing();
              }
              shown.box = box.frameGeometry();
              box.reject();
          });
    open();
    watch->cancelled = true;
    return shown;
}

TEST(FileOpBoxes, KeepTheirLinesOnAnUprightScreen)
{
    application();
    qunsetenv("PLATFORM_MESSAGE_ANSWER");
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(screen.width(), screen.height()) << "the screen is not held upright";

    struct Case {
        const char* what;
        QString text;
        bool question;
    };
    const QString title = u("旅人《たびびと》の地図帳《ちずちょう》");
    for (const Case& c : { Case { "caution", u(kCopyCaution), false },
             Case { "move question", titleQuestion(title, "を移動しますか？"), true },
             Case { "marks", u("｢本｣ & 歌 > 1 &amp;\n  二行目"), false } }) {
        SCOPED_TRACE(c.what);
        const ShownBox shown = showAndRead([&c] {
            if (c.question)
                platform::askYesNo(nullptr, u(kMoveCaption), c.text);
            else
                platform::showWarningMessage(nullptr, QString(), c.text);
        });
        EXPECT_EQ(shown.plainText, c.text);
        // Every line fits on one row of the label, and the label has no more rows than lines.
        EXPECT_GE(shown.label.width(), shown.widestLine);
        EXPECT_LT(shown.label.height(), (c.text.count(QLatin1Char('\n')) + 2) * shown.lineSpacing);
        EXPECT_TRUE(screen.contains(shown.box)) << "the box leaves the screen";
    }

    // A line wider than the screen wraps inside it: all of it shows.
    const QString wide = QString(60, QChar(0x9577)); // 長
    const ShownBox shown = showAndRead([&wide] { platform::showWarningMessage(nullptr, QString(), wide); });
    EXPECT_EQ(shown.plainText, wide);
    EXPECT_TRUE(shown.wraps);
    EXPECT_LE(shown.box.width(), screen.width());
}

} // namespace
