// The settings file as engine start reads it: any bytes at $HOME/lumenReader are loaded over the
// defaults and repaired, then the page geometry is computed from them. Bytes past the record
// choose the view size and a preset to load, so that every layout path is reached.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string settingsPath;
std::string homePath;
std::string fontPath;
std::string rootPath;

void removeScratchFolders()
{
    std::remove(settingsPath.c_str());
    ::rmdir(homePath.c_str());
    ::rmdir(fontPath.c_str());
    ::rmdir(rootPath.c_str());
}

bool setUp()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "settings_fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);

    char root[] = "/tmp/settings_fuzz.XXXXXX";
    if (!::mkdtemp(root))
        std::abort();
    rootPath = root;
    homePath = rootPath + "/home";
    fontPath = rootPath + "/fonts";
    if (::mkdir(homePath.c_str(), 0700) != 0 || ::mkdir(fontPath.c_str(), 0700) != 0)
        std::abort();
    ::setenv("HOME", homePath.c_str(), 1);
    ::setenv("PLATFORM_FONT_DIR", fontPath.c_str(), 1);
    settingsPath = homePath + "/lumenReader";
    std::atexit(removeScratchFolders);
    if (!engineStart())
        std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    const std::size_t recordBytes = size < kSettingsFileSize ? size : kSettingsFileSize;
    std::FILE* file = std::fopen(settingsPath.c_str(), "wb");
    if (!file)
        std::abort();
    if (recordBytes > 0 && std::fwrite(data, 1, recordBytes, file) != recordBytes)
        std::abort();
    std::fclose(file);

    // Options from the bytes after the record: view width, view height (u16 each), preset.
    const std::uint8_t* extra = data + recordBytes;
    const std::size_t extraSize = size - recordBytes;
    engine().viewWidth = extraSize >= 2 ? (extra[0] | extra[1] << 8) : 480;
    engine().viewHeight = extraSize >= 4 ? (extra[2] | extra[3] << 8) : 640;

    loadSettings();
    recomputeLayoutMetrics();
    // The line table follows the geometry and the counts stay within their bounds.
    const auto tablesHoldThePage = [] {
        return engine().pageMetrics.linesPerPage >= 1 && engine().pageMetrics.linesPerPage <= kMaxLinesPerPage
            && engine().pageMetrics.linesPerPage <= engine().lineTableCapacity
            && engine().pageMetrics.charsPerLine >= 1
            && engine().pageMetrics.charsPerLine <= kMaxCharsPerLine;
    };
    if (!tablesHoldThePage())
        std::abort();
    if (extraSize >= 5) {
        loadPreset(extra[4] % 8);
        recomputeLayoutMetrics();
        if (!tablesHoldThePage())
            std::abort();
    }
    if (engine().theSettings->recentBooks[3].path[0] != '\0')
        addRecentBook(engine().theSettings->recentBooks[3].path);
    return 0;
}
