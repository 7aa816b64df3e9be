// Shared setup of the viewer-frame tests: one offscreen QApplication, a fresh HOME with the
// pinned 16/24 pixel TEC fonts as display fonts, a ViewFrame (which starts the engine) sized and
// configured by the test, a recording viewer host, and helpers that send Qt 6 key and mouse
// events and wait for posted events.
#pragma once

#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/MyScrollBar.h"
#include "reader/ui/library/PopupList.h"
#include "reader/ui/ViewFrame.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frame_test {

inline void ensureApplication()
{
    // Never destroyed: the application must outlive every static that holds Qt objects.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "ui_frame_test";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
}

inline QString sourceDir()
{
    const char* dir = std::getenv("LUMEN_SOURCE_DIR");
    return QString::fromLocal8Bit(dir ? dir : ".");
}

inline QString sampleBook(const char* name)
{
    return sourceDir() + "/samples/Book_Files/" + name;
}

// Processes events until `done` holds or `limitMs` passed; returns `done()`. Waits on a condition,
// never asserts on time.
inline bool waitFor(const std::function<bool()>& done, int limitMs = 5000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets posted events (and deferred deletes) run.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct RecordingHost : ViewerHost {
    struct ListShown {
        QString folder;
        QString book;
    };
    std::vector<ListShown> listsShown;
    bool fullScreen = false;
    bool fullScreenPending = false;
    bool isFullScreen() const override { return fullScreen; }
    bool isFullScreenPending() const override { return fullScreenPending; }
    void setFullScreenPending(bool pending) override { fullScreenPending = pending; }
    void setFullScreen(bool on) override { fullScreen = on; }
    void showBookList(const QString& folder, const QString& book) override
    {
        listsShown.push_back({ folder, book });
    }
};

struct Layout {
    int frameWidth = 480;
    int frameHeight = 640;
    int layoutMode = 0;
    int scrollBar = 0;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(root.isValid());
        home = root.path() + "/home";
        fonts = root.path() + "/fonts";
        QDir().mkpath(home + "/Documents/Book_Files");
        QDir().mkpath(fonts);
        for (const char* name : { "IPAG16.TEC", "IPAG24.TEC" })
            ASSERT_TRUE(QFile::copy(sourceDir() + "/tests/data/fonts/" + name, fonts + "/" + name));
        ::setenv("HOME", home.toLocal8Bit().constData(), 1);
        ::setenv("PLATFORM_FONT_DIR", fonts.toLocal8Bit().constData(), 1);
        platform::setMessageAnswerHook([this](platform::MessageKind, const QString&, const QString& text) {
            messages.push_back(text);
            return true;
        });
        setViewerHost(&host);
        frame = std::make_unique<ViewFrame>();
        ASSERT_TRUE(frame->engineStarted());
        QStringList families;
        ASSERT_EQ(fontFamilyCatalog(families), 1);
        setFontFamily(families.at(0));
    }

    void TearDown() override
    {
        frame.reset();
        setViewerHost(nullptr);
        setEngineInputSinks(nullptr, nullptr);
        platform::setMessageAnswerHook({});
        settle();
    }

    // Sizes the frame and sets the page settings before a book is opened.
    void configure(const Layout& layout)
    {
        ViewerSettings& s = *engine().theSettings;
        s.fontSize = 16;
        s.lineSpacing = 3;
        s.layoutMode = layout.layoutMode;
        s.rubyMode = 1;
        s.scrollBarShown = layout.scrollBar;
        s.charSpacing = 0;
        s.margin = 0;
        s.bold = 0;
        s.fullScreen = 0;
        frame->resize(layout.frameWidth, layout.frameHeight);
        frame->show();
        settle();
    }

    bool open(const QString& path)
    {
        const bool opened = frame->openDocument(path);
        settle();
        return opened;
    }

    // The frame as the window system shows it.
    QImage grabbed() { return frame->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void sendKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QCoreApplication::sendEvent(target ? target : frame.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QCoreApplication::sendEvent(target ? target : frame.get(), &release);
    }

    void sendMouse(QEvent::Type type, QPoint at, QWidget* target = nullptr)
    {
        QWidget* widget = target ? target : frame.get();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(
            type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Non-background pixels of an image (the page's ink).
    static int inkCount(const QImage& image)
    {
        const QRgb paper = image.pixel(image.width() - 1, image.height() - 1);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != paper ? 1 : 0;
        return count;
    }

    QTemporaryDir root;
    QString home;
    QString fonts;
    RecordingHost host;
    std::vector<QString> messages;
    std::unique_ptr<ViewFrame> frame;
};

} // namespace frame_test
