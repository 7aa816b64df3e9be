// The registered display and external-character fonts kept in ViewState, loaded on first use.
#include "reader/engine/fonts/FontRegistry.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/FreeMemory.h"

#include "platform/PlatformPaths.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Keeps a numbered list of fonts, display fonts first and book fonts after them, and ties each
// entry to a slot of the TEC library. Font n has its handle and size at index n but its catalogue
// entry at n - 1, and the three must move together. Scanning and registering only fill in entries;
// loadExternalCharFont later reads the file and stores the slot, so a handle of 0 or more means
// loaded. Removing a font renumbers those behind it, and a loaded one must be unloaded first or
// its slot stays taken.
constexpr char kWaitLabelEuc[]
    = "\xA4\xAA\xC2\xD4\xA4\xC1\xA4\xAF\xA4\xC0\xA4\xB5\xA4\xA4..."; // お待ちください...
// %1 takes the library's negative status code, %2 the path of the font file.
constexpr char kLoadFailedFormat[] = "%1 エラー フォントを組み込めません。%2";

constexpr char kBookFontPrefix[] = "/MPCT";
constexpr char kBookFontPattern[] = "MPCT*.TEC";

// The count is negative before the first scan; clamping makes that an empty list and keeps loops
// inside the arrays.
int registeredCount()
{
    return std::clamp<int>(engine().theViewState->fontCount, 0, kRegisteredFontCapacity);
}

// Registered font n (1-based) moves to position `to`.
void moveFont(int from, int to)
{
    ViewState& view = *engine().theViewState;
    view.fontHandles[to] = view.fontHandles[from];
    view.fontNativeSizes[to] = view.fontNativeSizes[from];
    view.fontCatalogue[to - 1] = view.fontCatalogue[from - 1];
}

void clearFont(int n)
{
    ViewState& view = *engine().theViewState;
    view.fontHandles[n] = kFontSlotNotLoaded;
    view.fontNativeSizes[n] = 0;
    view.fontCatalogue[n - 1] = TecCatalogEntry();
}

// Removes registered font n; the later fonts move up one place.
void removeFont(int n)
{
    // With four fonts, removing number 2 moves 3 to 2 and 4 to 3, then clears 4. The list must not
    // be empty, since clearFont(0) would index before the catalogue. Unloading and
    // displayFontCount are left to the caller.
    const int count = registeredCount();
    for (int i = n; i < count; ++i)
        moveFont(i + 1, i);
    clearFont(count);
    engine().theViewState->fontCount = static_cast<std::int16_t>(count - 1);
}

bool pathExists(const char* path)
{
    struct stat status = {};
    return stat(path, &status) == 0;
}

std::int64_t fileBytes(const char* path)
{
    struct stat status = {};
    return stat(path, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

// True when the catalogued path lies in the book folder and its name begins with "MPCT", in any
// case.
bool isBookFontPath(const char* path, const QByteArray& bookFolder)
{
    const QByteArray prefix = bookFolder + kBookFontPrefix;
    return strncasecmp(path, prefix.constData(), static_cast<std::size_t>(prefix.size())) == 0;
}

} // namespace

QString bookFontFolder()
{
    return platform::bookFilesDir();
}

void scanDisplayFonts()
{
    if (!engine().theViewState)
        return;
    ViewState& view = *engine().theViewState;
    // Fonts loaded from the old list would stay in the font library with nobody to unload them.
    unloadAllExternalFonts();
    // sortDisplayFonts appends behind fontCount, so the count must be zero first. It stays zero if
    // the scan fails, which also marks the list as looked for.
    view.fontCount = 0;
    view.displayFontCount = 0;
    for (int n = 1; n <= kRegisteredFontCapacity; ++n)
        clearFont(n);

    TecCatalogEntry scratch[kTecCatalogCapacity];
    if (tecScanFolder(platform::fontsDir().toLocal8Bit().constData(), scratch, kTecCatalogCapacity) == kTecOk)
        sortDisplayFonts(scratch);

    if (engine().theSettings && engine().theSettings->fontChoice > view.fontCount)
        engine().theSettings->fontChoice = 0;
}

int sortDisplayFonts(TecCatalogEntry* catalogue)
{
    if (!engine().theViewState || catalogue == nullptr)
        return 0;
    int found = 0;
    // The scan is in file name order, so the limit keeps the first names, not the smallest sizes;
    // sorting by size comes after.
    while (found < kDisplayFontLimit && (catalogue[found].flags & kTecEntryValid)
        && !(catalogue[found].flags & kTecEntryEnd))
        ++found;
    // A stable sort: fonts of equal size keep the order the folder scan found them in.
    std::stable_sort(catalogue, catalogue + found,
        [](const TecCatalogEntry& a, const TecCatalogEntry& b) { return a.sizes[0] < b.sizes[0]; });

    ViewState& view = *engine().theViewState;
    // From -1 the increment below would give n = 0 and a catalogue index of -1.
    if (view.fontCount < 0)
        view.fontCount = 0;
    int copied = 0;
    for (int i = 0; i < found && view.fontCount < kRegisteredFontCapacity; ++i) {
        const int n = ++view.fontCount;
        ++view.displayFontCount;
        view.fontCatalogue[n - 1] = catalogue[i];
        view.fontNativeSizes[n] = catalogue[i].sizes[0];
        view.fontHandles[n] = kFontSlotNotLoaded;
        ++copied;
    }
    return copied;
}

int loadExternalCharFont(int index, int showWait)
{
    if (!engine().theViewState || index < 1 || index > registeredCount())
        return 0;
    ViewState& view = *engine().theViewState;
    // An already loaded font also returns 0, so the result alone does not tell it from a failure;
    // the handle does.
    if (view.fontHandles[index] != kFontSlotNotLoaded)
        return 0;
    // A copy: freeing memory below may unload and move the catalogue's entries.
    const std::string path = view.fontCatalogue[index - 1].path;

    const std::int64_t bytes = fileBytes(path.c_str());
    view.fontTableBusy = 1;
    // Asks for a tenth more than the file size: 220000 bytes for a file of 200000. A file that
    // cannot be examined counts as 0 bytes, and tecLoadFont then reports the error.
    const int memoryOk = ensureFreeMemory(bytes + bytes / 10, 0);
    view.fontTableBusy = 0;
    // Freeing memory may have emptied the list (fonts unloaded on low memory).
    if (!memoryOk || index > registeredCount() || view.fontHandles[index] != kFontSlotNotLoaded)
        return 0;

    if (showWait)
        frontEnd().drawLabelText(kWaitLabelEuc);
    // Can fail for a readable file too: the library refuses a second font with the same file name,
    // and any font once its slots are full.
    const int slot = tecLoadFont(path.c_str());
    if (slot < 0) {
        // This mark stops the handle test above from letting later calls through, so the warning
        // does not repeat until unloadAllExternalFonts or a rescan resets it.
        view.fontHandles[index] = kFontSlotFailed;
        const QString text = QString::fromUtf8(kLoadFailedFormat)
                                 .arg(QString::number(slot), QString::fromLocal8Bit(path.c_str()));
        frontEnd().showWarningUnlessSilent(text, 0);
        return 0;
    }
    view.fontHandles[index] = slot;
    return 1;
}

int reloadExternalCharFonts()
{
    if (!engine().theViewState)
        return 1;
    ViewState& view = *engine().theViewState;
    if (registeredCount() <= 0) {
        scanDisplayFonts();
        return 1;
    }
    const int before = registeredCount();
    // Runs downwards so that a removal only moves fonts already checked. A loaded font is kept
    // even when its file is gone, because its image is in memory.
    for (int n = std::clamp<int>(view.displayFontCount, 0, kDisplayFontLimit); n >= 1; --n) {
        if (view.fontHandles[n] >= 0 || pathExists(view.fontCatalogue[n - 1].path.c_str()))
            continue;
        removeFont(n);
        --view.displayFontCount;
    }
    // Removal may have renumbered the fonts, so the family is worked out again from fontChoice,
    // which drops to 0 if it is now out of range.
    if (registeredCount() != before && engine().theSettings && engine().theSettings->fontChoice != 0)
        applyFontFamily();
    return 1;
}

int registerBookFonts()
{
    if (!engine().theViewState)
        return 0;
    ViewState& view = *engine().theViewState;
    // Book fonts go after the display fonts, so those must have been looked for first.
    if (view.fontCount < 0)
        scanDisplayFonts();
    const QByteArray folder = bookFontFolder().toLocal8Bit();
    TecCatalogEntry scratch[kTecCatalogCapacity];
    if (tecScanFolder(folder.constData(), scratch, kTecCatalogCapacity) != kTecOk)
        return registeredCount();

    int added = 0;
    for (int i = 0; i < kTecCatalogCapacity && (scratch[i].flags & kTecEntryValid); ++i) {
        if (!isBookFontPath(scratch[i].path.c_str(), folder))
            continue;
        // Comparing paths lets this be called repeatedly without listing a font twice.
        bool known = false;
        for (int n = 1; n <= registeredCount() && !known; ++n)
            known = view.fontCatalogue[n - 1].path == scratch[i].path;
        // The catalogue and the handle table hold 32 fonts; further book fonts are not offered.
        if (known || registeredCount() >= kRegisteredFontCapacity)
            continue;
        const int n = ++view.fontCount;
        view.fontCatalogue[n - 1] = scratch[i];
        view.fontNativeSizes[n] = scratch[i].sizes[0];
        view.fontHandles[n] = kFontSlotNotLoaded;
        ++added;
    }
    if (added > 0) {
        // Unloading comes first because reloadExternalCharFonts passes over loaded fonts; this way
        // every display font has its file checked.
        unloadAllExternalFonts();
        reloadExternalCharFonts();
    }
    return registeredCount();
}

void unloadAllExternalFonts()
{
    if (!engine().theViewState)
        return;
    ViewState& view = *engine().theViewState;
    // Covers the whole table rather than fontCount, so it also works before the first scan. The
    // entries stay listed and can be loaded again.
    for (int n = 1; n <= kRegisteredFontCapacity; ++n) {
        if (view.fontHandles[n] >= 0)
            tecUnloadFont(view.fontHandles[n]);
        view.fontHandles[n] = kFontSlotNotLoaded;
    }
}

void deleteBookFontFiles()
{
    if (!engine().theViewState)
        return;
    ViewState& view = *engine().theViewState;
    const QByteArray folder = bookFontFolder().toLocal8Bit();
    // With three display fonts and two book fonts, the loop visits 5 and then 4, leaving the
    // display fonts alone.
    const int first = std::clamp<int>(view.displayFontCount, 0, kDisplayFontLimit) + 1;
    for (int n = registeredCount(); n >= first; --n) {
        if (!isBookFontPath(view.fontCatalogue[n - 1].path.c_str(), folder))
            continue;
        if (view.fontHandles[n] >= 0)
            tecUnloadFont(view.fontHandles[n]);
        view.fontHandles[n] = kFontSlotNotLoaded;
        // Must come before removeFont, which overwrites this entry's path. The entry is dropped
        // whether or not the file could be deleted.
        std::remove(view.fontCatalogue[n - 1].path.c_str());
        removeFont(n);
    }
}

// Works on the folder alone: registered entries and loaded images stay as they are, and a file
// that cannot be deleted does not change the result.
bool removeExternalCharFontFiles()
{
    QDir folder(bookFontFolder());
    const QStringList names = folder.entryList({ QString::fromLatin1(kBookFontPattern) }, QDir::Files);
    for (const QString& name : names)
        folder.remove(name);
    return true;
}
