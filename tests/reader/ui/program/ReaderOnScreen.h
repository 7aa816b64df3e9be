// lumenReader run as a process of its own on the test's X server and read from outside, for the
// tests that drive it with xdotool: its start, its windows and its frame on the screen (the
// frame's place in its window from the program's debug lines "frame=WxH+X+Y", the window's place
// from xwininfo), the screen cut to the frame, keys, and the polling wait.
#pragma once

#include "tests/support/xserver/DriverProcess.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace readeronscreen {

// Generous: an instrumented build on a loaded machine; a passing run waits far less.
inline constexpr int kShowLimitMs = 60000;
inline constexpr int kPollPauseMs = 100;

inline QString envPath(const char* name)
{
    return QString::fromLocal8Bit(std::getenv(name) ? std::getenv(name) : ".");
}

// The test's pinned display fonts, the ones render-page is given too.
inline QString fontFolder()
{
    return envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts";
}

inline std::optional<QByteArray> run(
    const QString& program, const QStringList& arguments, int limitMs = 60000)
{
    return runTool(program, arguments, limitMs);
}

// Polls until `done` holds; false once the limit has passed without it.
inline bool waitFor(const std::function<bool()>& done, int limitMs = kShowLimitMs)
{
    return pollUntil(done, limitMs, kPollPauseMs);
}

// lumenReader with the arguments, started (not yet waited for) on the X server: HOME, the pinned
// fonts and the mount table given, its debug lines on, standard output and error into
// program.out and program.err of `folder`.
inline std::unique_ptr<QProcess> startReader(
    const QString& home, const QString& mounts, const QString& folder, const QStringList& arguments)
{
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("PLATFORM_FONT_DIR", fontFolder());
    environment.insert("PLATFORM_MOUNT_TABLE", mounts);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_LOGGING_RULES", "lumen.reader.debug=true");
    // The X keyboard library reads past the end of its own strings with strndup, which the
    // strict string checks report; everything else stays checked.
    environment.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:strict_string_checks=0");
    program->setProcessEnvironment(environment);
    program->setStandardOutputFile(folder + "/program.out");
    program->setStandardErrorFile(folder + "/program.err");
    program->start(envPath("LUMEN_BINARY_DIR") + "/bin/lumenReader", arguments);
    return program;
}

// The ids of the program's windows shown now: its main window, and a menu or a notice while up.
inline QList<QByteArray> visibleWindows()
{
    const auto ids = run("xdotool", { "search", "--onlyvisible", "--class", "lumenReader" });
    if (!ids || ids->trimmed().isEmpty())
        return {};
    return ids->trimmed().split('\n');
}

// The program's main window on the screen: the largest of its windows shown (a busy notice or a
// menu may be shown beside it for a moment).
inline std::optional<QRect> mainWindowOnScreen()
{
    static const QRegularExpression field(
        QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height):\\s+(-?\\d+)"));
    std::optional<QRect> largest;
    for (const QByteArray& id : visibleWindows()) {
        const auto info = run("xwininfo", { "-id", QString::fromLatin1(id) });
        if (!info)
            continue;
        std::map<QString, int> values;
        for (auto it = field.globalMatch(QString::fromUtf8(*info)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            values[match.captured(1)] = match.captured(2).toInt();
        }
        if (values.size() != 4)
            continue;
        const QRect window(values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
            values["Height"]);
        if (!largest || window.width() * window.height() > largest->width() * largest->height())
            largest = window;
    }
    return largest;
}

// The frame on the screen: its last place in the window that the debug lines give, moved by the
// window's place.
inline std::optional<QRect> frameOnScreen(const QByteArray& debugLines)
{
    static const QRegularExpression placed(QStringLiteral("frame=(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)"));
    QRegularExpressionMatch last;
    for (auto it = placed.globalMatch(QString::fromUtf8(debugLines)); it.hasNext();)
        last = it.next();
    const std::optional<QRect> window = last.hasMatch() ? mainWindowOnScreen() : std::nullopt;
    if (!window)
        return std::nullopt;
    return QRect(window->x() + last.captured(3).toInt(), window->y() + last.captured(4).toInt(),
        last.captured(1).toInt(), last.captured(2).toInt());
}

// The X server's screenshot cut to the frame (its place in `frame` when given); null when either
// could not be had.
inline QImage shownFrame(const std::optional<QRect>& at, QRect* frame = nullptr)
{
    const auto shot = at ? run("import", { "-window", "root", "ppm:-" }) : std::nullopt;
    if (!shot)
        return {};
    if (frame)
        *frame = *at;
    return QImage::fromData(*shot, "PPM").copy(*at).convertToFormat(QImage::Format_RGB32);
}

// A long press at `at` (on the screen) as the pen gives one: the button held until the program
// answers (`answered` holds, within the wait's limit), and let go only then. Held for a set time
// instead, a press that a busy program reads late would reach it together with its release, as a
// tap. Whether the program answered.
inline bool longPress(QPoint at, const std::function<bool()>& answered)
{
    if (!run("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1" }))
        return false;
    const bool done = waitFor(answered);
    return run("xdotool", { "mouseup", "1" }) && done;
}

// Keys paced like typing.
inline bool sendKeys(const QStringList& names)
{
    return run("xdotool", QStringList { "key", "--delay", "50" } + names).has_value();
}

} // namespace readeronscreen
