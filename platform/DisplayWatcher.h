// The display's state, as the handheld announced it: "blankChanged(int)" on "QPE/System" (1 the
// display is off, 0 it is lit). Two sources on a desktop:
//   - a program's own request "setBlankLCD(int)" on "QPE/System" is answered at once with
//     "blankChanged(int)" of the same value: the desktop's screen is not switched off, the
//     program covers it with its own display-off window instead;
//   - the desktop's screen saver, where one is present on the session bus
//     ("org.freedesktop.ScreenSaver", its signal "ActiveChanged(bool)"): blanking gives 1,
//     waking gives 0. Taken only from the owner of that name and only with the signature "b"
//     (BusSignalWatch).
// While the display is off, a tap on any window of the program lights it again (0), as the
// device's power handling does; the tap itself still goes to the window it was aimed at (a
// display-off cover swallows it), and the display comes on once it has been handled.
// Delivered in this process only (every program has its own watcher). GUI thread only.
#pragma once

#include <QObject>
#include <QVariantList>

namespace platform {

class MessageChannel;

inline constexpr char kBlankChangedMessage[] = "blankChanged(int)";
inline constexpr char kSetBlankMessage[] = "setBlankLCD(int)";

class DisplayWatcher : public QObject {
    Q_OBJECT
public:
    explicit DisplayWatcher(QObject* parent = nullptr);

    // Whether the screen saver's signal is being listened to.
    bool isWatchingScreenSaver() const { return isWatchingScreenSaver_; }
    // Whether the display was last announced off.
    bool isDisplayOff() const { return isDisplayOff_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void screenSaverActiveChanged(bool active);
    void systemMessage(const QString& message, const QVariantList& args);
    void announce(int state);

    MessageChannel* systemChannel_ = nullptr;
    bool isWatchingScreenSaver_ = false;
    bool isDisplayOff_ = false;
    bool isLightingPosted_ = false;
};

} // namespace platform
