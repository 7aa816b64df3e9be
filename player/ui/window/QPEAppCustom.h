// The player's application object: a QApplication carrying what the program uses of the
// handheld's application class:
//   - escKeyPressed(bool): whether the latest window-system event was the Escape key, so that a
//     close request caused by Escape is ignored;
//   - appRaised(name): the program came to the front, with its name "tunedeck": emitted once
//     each time the main widget goes from hidden to shown, from the event loop after the show, so
//     that the window is visible when the receiver runs;
//   - volumeChanged(muted) and powerOff(): the system's messages "volumeChange(bool)" and
//     "powerOff()" on the channel "QPE/System", which a shell can send through the session bus
//     (platform/MessageChannel.h shows how).
// It also starts the platform's watchers that send the system's messages of a desktop: card
// changes ("QPE/Card" "mtabChanged()"), the foreground ("appForeground(QString)"), the display
// ("blankChanged(int)", also the answer to "setBlankLCD(int)") and sleep ("powerOff()",
// "resumed()").
// Lives for the whole process; GUI thread.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class QWidget;

namespace platform {
class MessageChannel;
} // namespace platform

class QPEAppCustom : public QApplication {
    Q_OBJECT
public:
    // The program's name in raise notices and in its message channel.
    static constexpr char AppName[] = "tunedeck";

    QPEAppCustom(int& argc, char** argv);

    // Records the main widget and shows it at the device screen size (maximised where a window
    // manager allows); its showing raises the program.
    void showMainDocumentWidget(QWidget* widget, bool noMaximize = false);
    // Without a recorded one, the first plain top-level window shown (no dialog, menu or tool
    // tip) becomes the main widget.
    QWidget* mainWidget() const { return mainWidget_; }

signals:
    // true after a key event of Escape, false after any other window-system event.
    void escKeyPressed(bool isEscape);
    void appRaised(const QString& name);
    void volumeChanged(bool isMuted);
    void powerOff();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void systemMessage(const QString& message, const QVariantList& args);
    bool isMainWidget(QObject* watched);

    QPointer<QWidget> mainWidget_;
    bool isMainWidgetShown_ = false; // a show arrives twice: from the program and the window system
    platform::MessageChannel* systemChannel_ = nullptr;
};
