// The viewer's application object: a thin QApplication that carries what the program uses of the
// handheld's application class: the document handed over (the first command-line argument, later
// ones as "setDocument(QString)" on the channel "QPE/Application/lumenReader"), showing the main
// widget at the device screen size, the watcher that announces card changes, a request to end
// on SIGTERM, SIGINT or SIGHUP (once open boxes are closed, so that the program closes as if its
// window were closed, saving what it keeps), and one application-wide filter over key and window
// events. Lives for the whole
// process; GUI thread.
#pragma once

#include <QApplication>
#include <QString>

class QWidget;

namespace platform {
class MessageChannel;
class MountWatcher;
class TerminationSignals;
} // namespace platform

inline constexpr char kReaderChannel[] = "QPE/Application/lumenReader";
inline constexpr char kSetDocumentMessage[] = "setDocument(QString)";

// Window-region changes still to be ignored after automatic play was started from the menu.
extern int autoPlayRegionGrace;

// One window-region change while automatic play runs or not: counts the grace down and returns
// true when automatic play must stop now.
bool regionChangeStopsAutoPlay(bool autoPlayRunning, int& grace);

class ReaderApplication : public QApplication {
    Q_OBJECT
public:
    ReaderApplication(int& argc, char** argv);
    ~ReaderApplication() override;

    // The document handed over at start (the first argument), empty when none.
    QString document() const { return document_; }

    // Shows the main widget at the device screen size, maximised where a window manager allows.
    static void showMainWidget(QWidget* widget, bool noMaximize = false);

signals:
    // A document handed over while the program runs.
    void documentHandedOver(const QString& path);
    // SIGTERM, SIGINT or SIGHUP arrived, and the boxes that were open are closed: the main
    // window should close.
    void terminationRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString document_;
    platform::MessageChannel* channel_ = nullptr;
    platform::MountWatcher* mountWatcher_ = nullptr;
    platform::TerminationSignals* terminationSignals_ = nullptr;
};
