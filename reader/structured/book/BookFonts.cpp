// Writing the book's fonts out and registering them.
#include "reader/structured/book/BookFonts.h"

#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/xml/GuardedEntryReads.h"
#include "reader/structured/container/BookContainer.h"

#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kFontEntryPrefix[] = "font/";
constexpr std::size_t kFontEntryPrefixLength = sizeof kFontEntryPrefix - 1;

bool isFontEntry(const char* name)
{
    return name && strncasecmp(name, kFontEntryPrefix, kFontEntryPrefixLength) == 0;
}

} // namespace

int extractBookFonts(int handle)
{
    const int entries = bvfEntryCount(handle);
    if (entries <= 0)
        return 1;
    const QString folder = bookFontFolder();
    QDir().mkpath(folder);
    const QByteArray folderBytes = QFile::encodeName(folder);
    std::vector<std::uint8_t> buffer;
    int written = 0;
    for (int i = 0; i < entries; ++i) {
        const char* name = nullptr;
        if (bvfEntryName(handle, i, &name) < 0 || !isFontEntry(name))
            continue;
        // Whole, however long the folder's path: a cut one would name another file, written over
        // here or removed below. A path the system cannot open fails its write.
        const QByteArray path = folderBytes
            + QStringLiteral("/MPCT%1.TEC").arg(written + 1, 2, 10, QLatin1Char('0')).toLatin1();
        const int size = bvfEntrySize(handle, name);
        bool ok = size >= 0;
        if (ok && static_cast<std::size_t>(size) > buffer.size()) {
            try {
                buffer.resize(static_cast<std::size_t>(size));
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (ok) {
            const int got = readContainerBlockGuarded(handle, name, buffer.data(), buffer.size());
            ok = got == size
                && platform::replaceFileContents(
                    path.constData(), buffer.data(), static_cast<std::size_t>(size));
        }
        if (!ok) {
            // An older book's font of this number must not pass for this book's.
            ::unlink(path.constData());
            return 0;
        }
        ++written;
    }
    if (written > 0)
        registerBookFonts();
    return 1;
}
