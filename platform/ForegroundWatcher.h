// The program's coming to the front and leaving it, as the handheld announced them: the message
// "appForeground(QString)" on "QPE/System" with the name of the program in front. On a desktop
// the source is the activation of the program's own windows: when one becomes active the
// message names this program; when none is active any more it names no program (an empty name),
// since the window system does not say which program took the front. A program's windows pass
// the front among themselves through a moment without an active window (a full-screen cover
// opening over the main window): the loss is announced only when no window of the program is
// active a quarter of a second later. Delivered in this process only: every program watches its
// own windows. Needs a QGuiApplication; GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {

inline constexpr char kForegroundMessage[] = "appForeground(QString)";

class ForegroundWatcher : public QObject {
    Q_OBJECT
public:
    ForegroundWatcher(const QString& appName, QObject* parent = nullptr);

private:
    void stateChanged(int state);
    void announce(bool active);

    QString appName_;
    bool isActive_ = false;
    QTimer settle_; // the wait before a loss of the front is announced
};

} // namespace platform
