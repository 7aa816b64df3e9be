// A private home for benchmarks: a temporary HOME and a display-font folder holding the pinned TEC
// fonts of the tests, so every run measures with the same fonts and touches no user's files.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace bench_support {

// The project's source folder, as the build gives it.
inline std::string sourceDir()
{
    return LUMEN_BENCH_SOURCE_DIR;
}

// Makes the folder, copies the pinned fonts and points HOME and PLATFORM_FONT_DIR at it.
inline std::unique_ptr<QTemporaryDir> makePinnedFontHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    const QString fonts = home->path() + "/fonts";
    QDir().mkpath(fonts);
    for (const char* font : { "IPAG16.TEC", "IPAG24.TEC" })
        QFile::copy(QString::fromStdString(sourceDir()) + "/tests/data/fonts/" + font, fonts + "/" + font);
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("PLATFORM_FONT_DIR", QFile::encodeName(fonts));
    return home;
}

} // namespace bench_support
