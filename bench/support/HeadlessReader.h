// A reading engine started without a screen for benchmarks: an offscreen application, the private
// home with the pinned fonts, the plain-text layout, what the caller installs before the engine
// starts (the structured-book engine), and the first display family, so every page benchmark
// measures the same set-up.
#pragma once

#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "PinnedFontHome.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace bench_support {

// Starts the engine once per process; `program` names the application; `beforeStart`, when given,
// runs just before the engine starts. Returns the home, which the caller keeps for as long as the
// engine runs.
inline std::unique_ptr<QTemporaryDir> startHeadlessReader(
    const char* program, const std::function<void()>& beforeStart = {})
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = { const_cast<char*>(program), nullptr };
    static QGuiApplication app(argc, argv);
    auto home = makePinnedFontHome();
    installPlainTextLayout();
    if (beforeStart)
        beforeStart();
    engineStart();
    scanDisplayFonts();
    QStringList families;
    if (fontFamilyCatalog(families) >= 1)
        setFontFamily(families.at(0));
    return home;
}

} // namespace bench_support
