// The settings record and its file: one 11396-byte little-endian image at $HOME/lumenReader,
// encoded and decoded field by field (one field list serves both directions), read over the
// defaults and repaired so that no index taken from the file can leave its table.
#include "reader/engine/settings/ViewerSettings.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/ByteOrder.h"
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"
#include "platform/PathField.h"
#include "platform/PlatformPaths.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

// --- Field list -------------------------------------------------------------------------------
// One walk over every listed field with its offset; the reader and the writer below each give
// the walk their own idea of "visit a field", so the two directions cannot drift apart.

void putLe(std::uint8_t* out, int offset, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Writer {
    std::uint8_t* out;
    void i32(int offset, const std::int32_t& v) { putLe(out, offset, static_cast<std::uint32_t>(v), 4); }
    void u16(int offset, const std::uint16_t& v) { putLe(out, offset, v, 2); }
    void u8(int offset, const std::uint8_t& v) { out[offset] = v; }
    void bytes(int offset, const char* v, int size)
    {
        std::memcpy(out + offset, v, static_cast<std::size_t>(size));
    }
};

struct Reader {
    const std::uint8_t* in;
    void i32(int offset, std::int32_t& v) { v = static_cast<std::int32_t>(platform::readLe32(in + offset)); }
    void u16(int offset, std::uint16_t& v) { v = platform::readLe16(in + offset); }
    void u8(int offset, std::uint8_t& v) { v = in[offset]; }
    void bytes(int offset, char* v, int size) { std::memcpy(v, in + offset, static_cast<std::size_t>(size)); }
};

template <class Io, class Slot> void visitJumpSlot(Io& io, int base, Slot& slot)
{
    io.i32(base + 0, slot.entry); // i32 entry index
    io.i32(base + 4, slot.node); // i32 node or line
    io.i32(base + 8, slot.offset); // i32 offset; -1 = empty
}

template <class Io, class Entry> void visitRecentEntry(Io& io, int base, Entry& e)
{
    io.bytes(base + 0, e.path, 256); // @0 char[256] path
    for (int w = 0; w < 3; ++w)
        io.i32(base + 256 + 4 * w, e.bookWords[w]); // @256 i32[3] textStart, bookSize, textLength
    for (int s = 0; s < 4; ++s)
        visitJumpSlot(io, base + 268 + 12 * s, e.jumpSlots[s]); // @268 JumpSlot[4]
}

template <class Io, class P> void visitPreset(Io& io, int base, P& p)
{
    io.i32(base + 0, p.fontSize);
    io.i32(base + 4, p.backgroundColour);
    io.i32(base + 8, p.textColour);
    io.u8(base + 12, p.lineSpacing);
    io.u8(base + 13, p.charSpacing);
    io.u8(base + 14, p.lineFeedMode);
    io.u8(base + 15, p.bold);
    io.u8(base + 16, p.margin);
    io.u8(base + 17, p.rubyMode);
    io.u8(base + 18, p.layoutMode);
    io.u8(base + 19, p.fontOption);
    io.u8(base + 20, p.markColour);
    io.u8(base + 21, p.fontChoice);
    io.u8(base + 22, p.linkColour);
    io.u8(base + 23, p.unused);
}

template <class Io, class S> void visitSettings(Io& io, S& s)
{
    io.bytes(0, s.magic, 8);
    io.i32(8, s.fontSize);
    io.i32(12, s.lineSpacing);
    io.i32(16, s.charSpacing);
    io.i32(20, s.lineFeedMode);
    io.i32(24, s.bold);
    io.bytes(28, s.bookPath, 256);
    for (int i = 0; i < 8; ++i)
        io.u16(284 + 2 * i, s.touchCommands[i]);
    io.i32(300, s.fontOption);
    io.i32(304, s.autoPlayInterval);
    io.u16(308, s.enterKeyCommand);
    io.u16(310, s.escapeKeyCommand);
    for (int i = 0; i < 4; ++i)
        io.u16(312 + 2 * i, s.cursorKeyCommands[i]);
    io.u8(323, s.fontChoice);
    io.u8(325, s.linkColour);
    io.u8(326, s.settingsLoaded);
    io.i32(328, s.markColour);
    io.i32(332, s.textColour);
    io.i32(336, s.scrollBarShown);
    io.i32(340, s.searchMode);
    io.i32(344, s.margin);
    io.i32(348, s.backgroundColour);
    io.i32(352, s.bookListSort);
    io.i32(356, s.textStart);
    io.i32(360, s.bookSize);
    io.i32(364, s.textLength);
    for (int i = 0; i < 3; ++i)
        io.i32(368 + 4 * i, s.bookPosition[i]);
    io.i32(380, s.rubyMode);
    io.i32(384, s.layoutMode);
    io.i32(388, s.listFontSize);
    for (int i = 0; i < kRecentBookCount; ++i)
        visitRecentEntry(io, 392 + kRecentBookEntrySize * i, s.recentBooks[i]);
    for (int i = 0; i < kPresetCount; ++i)
        visitPreset(io, 10504 + kPresetSize * i, s.presets[i]);
    io.bytes(10905, s.savedAt, 20);
    io.i32(10928, s.fullScreen);
    io.u8(10932, s.linkUnderlineOff);
    io.i32(10936, s.freeBrowsing);
    io.u16(10940, s.spaceKeyCommand);
    io.bytes(10942, s.fontFamily, 64);
    for (int i = 0; i < kPresetCount; ++i)
        io.bytes(11006 + 64 * i, s.presetFontFamilies[i], 64);
    io.u16(11390, s.imageEnlarge);
    io.u16(11392, s.fitMode);
}

// --- Defaults and repairs ---------------------------------------------------------------------

constexpr std::uint16_t kDefaultTouchCommands[8] = { 15, 5, 4, 4, 15, 6, 3, 3 };
constexpr std::uint16_t kDefaultEnterKeyCommand = 15;
constexpr std::uint16_t kDefaultEscapeKeyCommand = 7;
constexpr std::uint16_t kDefaultCursorKeyCommands[4] = { 3, 4, 5, 6 };
constexpr std::uint16_t kDefaultSpaceKeyCommand = 15;
constexpr int kDefaultFontSize = 16;
constexpr int kDefaultLineSpacing = 2;
constexpr int kDefaultCharSpacing = 2;
constexpr int kDefaultMargin = 1;
constexpr int kDefaultBookListSort = 1;
// Commands store at most level 4 times an image enlargement of 2.
constexpr int kMaxCharSpacing = 8;
constexpr int kMaxDisplayFontChoice = 9;
// A preset text colour of 0xFFFFFF is an RGB value where an index belongs; it reads as index 0.
constexpr std::uint32_t kLegacyWhiteText = 0xFFFFFF;

Preset factoryPreset(int n)
{
    static constexpr std::int32_t fontSizes[kPresetCount] = { 24, 16, 12, 16, 12, 12 };
    static constexpr std::uint8_t layoutModes[kPresetCount] = { 0, 2, 0, 3, 1, 3 };
    const bool compact = n == 5;
    Preset p;
    p.fontSize = fontSizes[n];
    p.lineSpacing = 2;
    p.charSpacing = compact ? 0 : 2;
    p.bold = compact ? 0 : 1;
    p.margin = compact ? 0 : 1;
    p.layoutMode = layoutModes[n];
    p.linkColour = kRepairLinkColour;
    return p;
}

void setDefaults(ViewerSettings& s)
{
    s = ViewerSettings {};
    std::memcpy(s.magic, kSettingsMagic, sizeof kSettingsMagic);
    s.fontSize = kDefaultFontSize;
    s.lineSpacing = kDefaultLineSpacing;
    s.charSpacing = kDefaultCharSpacing;
    s.bold = 1;
    s.rubyMode = 0;
    s.bookListSort = kDefaultBookListSort;
    s.margin = kDefaultMargin;
    s.layoutMode = 0;
    for (int n = 0; n < kPresetCount; ++n)
        s.presets[n] = factoryPreset(n);
}

template <class T> void keepInRange(T& value, int low, int high, int fallback)
{
    if (static_cast<long long>(value) < low || static_cast<long long>(value) > high)
        value = static_cast<T>(fallback);
}

template <std::size_t N> void terminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

// The file is never validated as a whole (another layout is read as it stands), so every field
// that indexes a table or selects a branch is brought back into its range here.
void clampSettings(ViewerSettings& s)
{
    terminate(s.magic);
    terminate(s.bookPath);
    terminate(s.savedAt);
    terminate(s.fontFamily);
    for (auto& family : s.presetFontFamilies)
        terminate(family);
    for (RecentBookEntry& e : s.recentBooks) {
        terminate(e.path);
        for (std::int32_t& w : e.bookWords)
            keepInRange(w, 0, INT32_MAX, 0);
    }

    keepInRange(s.textColour, 0, kTextColourCount - 1, 0);
    keepInRange(s.markColour, 0, kTextColourCount - 1, 0);
    keepInRange(s.linkColour, 0, kTextColourCount - 1, kRepairLinkColour);
    keepInRange(s.backgroundColour, 0, kBackgroundColourCount - 1, 0);

    int fontLimit = kMaxDisplayFontChoice;
    if (engine().theViewState && engine().theViewState->fontCount >= 0
        && engine().theViewState->fontCount < fontLimit)
        fontLimit = engine().theViewState->fontCount;
    keepInRange(s.fontChoice, 0, fontLimit, 0);

    keepInRange(s.lineSpacing, 0, 4, kDefaultLineSpacing);
    keepInRange(s.charSpacing, 0, kMaxCharSpacing, kDefaultCharSpacing);
    keepInRange(s.lineFeedMode, 0, 1, 0);
    keepInRange(s.bold, 0, 1, 1);
    keepInRange(s.margin, 0, 2, kDefaultMargin);
    keepInRange(s.rubyMode, 0, 2, 0);
    keepInRange(s.layoutMode, 0, 3, 0);
    keepInRange(s.searchMode, 0, 2, 0);
    keepInRange(s.listFontSize, 0, 2, 0);
    keepInRange(s.bookListSort, 0, 4, kDefaultBookListSort);
    keepInRange(s.scrollBarShown, 0, 1, 0);
    keepInRange(s.fullScreen, 0, 1, 0);
    keepInRange(s.freeBrowsing, 0, 1, 0);
    keepInRange(s.linkUnderlineOff, 0, 1, 0);
    keepInRange(s.imageEnlarge, 1, 2, 1);
    keepInRange(s.fitMode, 1, 2, 1);
    // 0 means "not chosen yet"; anything else must be a step automatic play can time.
    keepInRange(s.autoPlayInterval, 0, 2000, 0);
    if (s.autoPlayInterval != 0 && s.autoPlayInterval < 100)
        s.autoPlayInterval = 0;
    keepInRange(s.textStart, 0, INT32_MAX, 0);
    keepInRange(s.bookSize, 0, INT32_MAX, 0);
    keepInRange(s.textLength, 0, INT32_MAX, 0);

    for (Preset& p : s.presets) {
        keepInRange(p.textColour, 0, kTextColourCount - 1, 0);
        keepInRange(p.backgroundColour, 0, kBackgroundColourCount - 1, 0);
        keepInRange(p.markColour, 0, kTextColourCount - 1, 0);
        keepInRange(p.linkColour, 0, kTextColourCount - 1, kRepairLinkColour);
        keepInRange(p.fontChoice, 0, kMaxDisplayFontChoice, 0);
        keepInRange(p.lineSpacing, 0, 4, kDefaultLineSpacing);
        keepInRange(p.charSpacing, 0, kMaxCharSpacing, kDefaultCharSpacing);
        keepInRange(p.lineFeedMode, 0, 1, 0);
        keepInRange(p.bold, 0, 1, 1);
        keepInRange(p.margin, 0, 2, kDefaultMargin);
        keepInRange(p.rubyMode, 0, 2, 0);
        keepInRange(p.layoutMode, 0, 3, 0);
        keepInRange(p.fontSize, 1, 1024, kDefaultFontSize);
    }
}

void setCurrentColours(const ViewerSettings& s)
{
    engine().currentTextColour = textColourTable[s.textColour];
    engine().currentBackgroundColour = backgroundColourTable[s.backgroundColour];
    engine().currentMarkColour = textColourTable[s.markColour];
}

void normaliseFontSize(ViewerSettings& s)
{
    const int size = fontSizeAtMost(s.fontSize);
    // An empty size table answers 0; a zero cell would leave the page geometry undefined.
    if (size > 0)
        s.fontSize = size;
}

// The current position as automatic bookmark 1 of the open book (the one before moves to
// automatic bookmark 2).
void storePositionAsAutoBookmark()
{
    storeJumpPosition(0);
}

void stampSavedAt(ViewerSettings& s)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::memset(s.savedAt, 0, sizeof s.savedAt);
    std::memcpy(s.savedAt, text, std::min(std::strlen(text), sizeof s.savedAt - 1));
}

// Set when the settings file of this run exists but could not be read: the record runs on the
// defaults, and nothing is written over the file until it is read again.
bool settingsFileUnreadableFlag = false;
// "RUD": the magics of every layout of the record.
constexpr std::size_t kSettingsMagicFamilyBytes = 3;

// Set when the settings file of this run is damaged and no copy of it could be kept: the record
// runs on what was whole of it, and the file stays as it is.
bool settingsFileKeptFlag = false;
// How the settings file of this run was damaged, if it was.
std::optional<platform::Damage> settingsDamage;

// How the settings file read (`bytes`, at most one record of a file of `fileBytes`) is damaged, if
// it is: every save writes one whole record beginning with the magic's "RUD" (another magic of
// that family is another layout). A file of any magic is still read as it stands: the range
// checks keep every value of it usable.
std::optional<platform::Damage> settingsFileDamage(const QByteArray& bytes, std::int64_t fileBytes)
{
    const bool magicRead = static_cast<std::size_t>(bytes.size()) >= kSettingsMagicFamilyBytes;
    if (std::memcmp(bytes.constData(), kSettingsMagic,
            std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), kSettingsMagicFamilyBytes))
        != 0)
        return platform::Damage::NotItsFormat;
    if (fileBytes > kSettingsFileSize)
        return platform::Damage::JunkAfter;
    if (fileBytes < kSettingsFileSize || !magicRead)
        return platform::Damage::Cut;
    return std::nullopt;
}

void warnWriteFailed()
{
    frontEnd().showWarning(eucToString(kEucSettingsWriteFailed));
}

bool isHoldingLandscape(int mode)
{
    return mode == 1 || mode == 2;
}

bool isWritingVertical(int mode)
{
    return mode == 0 || mode == 2;
}

int layoutModeFor(bool landscape, bool vertical)
{
    if (landscape)
        return vertical ? 2 : 1;
    return vertical ? 0 : 3;
}

} // namespace

void encodeSettings(const ViewerSettings& settings, std::uint8_t* out)
{
    std::memcpy(out, settings.fileImage.data(), kSettingsFileSize);
    Writer writer { out };
    visitSettings(writer, settings);
}

void decodeSettings(const std::uint8_t* image, ViewerSettings& settings)
{
    std::memcpy(settings.fileImage.data(), image, kSettingsFileSize);
    Reader reader { image };
    visitSettings(reader, settings);
}

QByteArray settingsFilePath()
{
    const QByteArray path = platform::encodeFileName(platform::homeDir()) + kSettingsFileName;
    // The system names no longer path (PATH_MAX counts the terminator), and a save names its fresh
    // file beside it, a few bytes longer. A file that could be read but never saved is not read.
    if (static_cast<std::size_t>(path.size()) + platform::kReplaceNameExtraBytes >= PATH_MAX)
        return QByteArray();
    return path;
}

void restorePresetDefaults()
{
    if (!engine().theSettings)
        return;
    for (int n = 0; n < kPresetCount; ++n)
        engine().theSettings->presets[n] = factoryPreset(n);
}

bool settingsFileUnreadable()
{
    return settingsFileUnreadableFlag;
}

SettingsFileState settingsFileState()
{
    if (!settingsDamage)
        return SettingsFileState::Whole;
    return *settingsDamage == platform::Damage::JunkAfter ? SettingsFileState::RecordWhole
                                                          : SettingsFileState::Damaged;
}

bool loadSettings()
{
    if (!engine().theSettings)
        return false;
    ViewerSettings& s = *engine().theSettings;

    setDefaults(s);
    std::array<std::uint8_t, kSettingsFileSize> image {};
    encodeSettings(s, image.data());

    // Without a path (the home folder's is too long) nothing is read, and nothing will be written.
    const QByteArray path = settingsFilePath();
    // Only a regular file is read (a FIFO or a device there would block the start). A file that
    // is there but cannot be read is neither used nor, later, written over: it may still hold the
    // user's recent books and bookmarks.
    QByteArray bytes;
    platform::FileStatus status;
    const bool opened
        = !path.isEmpty() && platform::readRegularFile(path.constData(), kSettingsFileSize, bytes, &status);
    settingsFileUnreadableFlag = !opened && status.kind != platform::FileKind::Missing;
    settingsFileKeptFlag = false;
    settingsDamage.reset();
    if (opened) {
        // A damaged file is kept as a copy and reported; what of it is whole is used.
        settingsDamage = settingsFileDamage(bytes, status.sizeBytes);
        if (settingsDamage)
            settingsFileKeptFlag
                = platform::reportDamagedFile(platform::decodeFileName(QByteArray(path)), *settingsDamage)
                      .mustStay();
    }
    // A shorter file leaves the defaults in place beyond its end; a longer one is cut.
    if (opened)
        std::memcpy(image.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    decodeSettings(image.data(), s);

    s.settingsLoaded = 1;
    if (s.linkColour == s.textColour)
        s.linkColour = kRepairLinkColour;
    for (Preset& p : s.presets) {
        if (static_cast<std::uint32_t>(p.textColour) == kLegacyWhiteText)
            p.textColour = 0;
        if (p.textColour == p.linkColour)
            p.linkColour = kRepairLinkColour;
    }
    if (s.touchCommands[0] == 0 && s.touchCommands[1] == 0)
        std::memcpy(s.touchCommands, kDefaultTouchCommands, sizeof s.touchCommands);
    if (s.enterKeyCommand == 0)
        s.enterKeyCommand = kDefaultEnterKeyCommand;
    if (s.escapeKeyCommand == 0)
        s.escapeKeyCommand = kDefaultEscapeKeyCommand;
    for (int i = 0; i < 4; ++i)
        if (s.cursorKeyCommands[i] == 0)
            s.cursorKeyCommands[i] = kDefaultCursorKeyCommands[i];
    if (s.spaceKeyCommand == 0)
        s.spaceKeyCommand = kDefaultSpaceKeyCommand;
    if (s.searchMode == 2)
        s.searchMode = 0;
    if (s.imageEnlarge == 0)
        s.imageEnlarge = 1;
    if (s.fitMode == 0)
        s.fitMode = 1;

    // Range checks before anything indexes a table with a value from the file.
    clampSettings(s);

    applyFontFamily();
    terminate(s.fontFamily);
    normaliseFontSize(s);

    setCurrentColours(s);
    if (s.linkColour == s.textColour || s.linkColour == s.backgroundColour)
        s.linkColour = kRepairLinkColour;
    return opened;
}

bool saveSettings(bool withPosition, bool withWindowState)
{
    if (!engine().theSettings)
        return false;
    if (openBook().hasError())
        return false;

    // The file of this run could not be read, or is damaged with no copy kept: the user was told
    // at the start, and what is there is kept.
    if (settingsFileUnreadableFlag || settingsFileKeptFlag)
        return false;

    // The home folder's path is too long for a settings file: the user was told at the start.
    const QByteArray path = settingsFilePath();
    if (path.isEmpty())
        return false;

    ViewerSettings& s = *engine().theSettings;
    char lastSavedAt[sizeof s.savedAt];
    std::memcpy(lastSavedAt, s.savedAt, sizeof lastSavedAt);
    stampSavedAt(s);
    if (withPosition)
        storePositionAsAutoBookmark();
    if (engine().theViewState && engine().theViewState->bookInfoMode)
        structured().exitBookInfoView(1);
    openBook().restoreUserDisplay();
    if (withWindowState && !frontEnd().windowStateChanging())
        s.fullScreen = frontEnd().isFullScreen() ? 1 : 0;
    // The enlarged-image view holds the screen only while it is shown: the reader's own scroll
    // bar and window state are saved, and the view keeps its own afterwards.
    const std::int32_t viewScrollBar = s.scrollBarShown;
    const std::int32_t viewFullScreen = s.fullScreen;
    const bool imageViewShown = openBook().screenBeforeImageView(&s.scrollBarShown, &s.fullScreen);

    // A record read from a file of no magic of ours (damaged, its copy kept) is saved as one of
    // this program's, so that the next start finds it whole.
    if (std::memcmp(s.magic, kSettingsMagic, kSettingsMagicFamilyBytes) != 0) {
        std::memset(s.magic, 0, sizeof s.magic);
        std::memcpy(s.magic, kSettingsMagic, sizeof kSettingsMagic);
    }
    std::array<std::uint8_t, kSettingsFileSize> image {};
    encodeSettings(s, image.data());
    if (imageViewShown) {
        s.scrollBarShown = viewScrollBar;
        s.fullScreen = viewFullScreen;
    }
    const bool written = platform::replaceFileContents(path.constData(), image.data(), image.size());
    if (written)
        s.fileImage = image;

    const bool bookFilesWritten = openBook().saveBookFiles(withWindowState, written);
    if (!written) {
        // The stamp tells when the file on disk was written; it still holds the older record.
        std::memcpy(s.savedAt, lastSavedAt, sizeof lastSavedAt);
        warnWriteFailed();
        return false;
    }
    // The book's option and user-data files keep their old contents when they cannot be written
    // whole; the user is told, as for the settings file.
    if (!bookFilesWritten) {
        warnWriteFailed();
        return false;
    }
    return true;
}

void clearRecentEntry(RecentBookEntry* entry)
{
    if (!entry)
        return;
    *entry = RecentBookEntry {};
    for (JumpSlot& slot : entry->jumpSlots)
        slot = JumpSlot { 0, 0, -1 };
}

int removeRecentBooks(ViewerSettings& settings, const char* localPath, std::size_t length, bool firstOnly)
{
    int removed = 0;
    int i = 0;
    while (i < kRecentBookCount) {
        const RecentBookEntry& entry = settings.recentBooks[i];
        const std::size_t stored = ::strnlen(entry.path, sizeof entry.path);
        const bool match = length != 0 && stored == length && std::memcmp(entry.path, localPath, length) == 0;
        if (!match) {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < kRecentBookCount; ++j)
            settings.recentBooks[j] = settings.recentBooks[j + 1];
        settings.recentBooks[kRecentBookCount - 1] = RecentBookEntry {};
        ++removed;
        if (firstOnly)
            break;
        // The entry that moved into place i is tested in its turn.
    }
    return removed;
}

bool addRecentBook(const char* path)
{
    if (!engine().theSettings || !path)
        return false;
    ViewerSettings& s = *engine().theSettings;
    char wanted[sizeof s.bookPath];
    if (!platform::copyPathToField(wanted, path))
        return false;

    int found = -1;
    for (int k = 0; k < kRecentBookCount; ++k) {
        if (std::strcmp(s.recentBooks[k].path, wanted) == 0 && wanted[0] != '\0') {
            found = k;
            break;
        }
    }

    if (found >= 0) {
        const RecentBookEntry entry = s.recentBooks[found];
        for (int k = found; k > 0; --k)
            s.recentBooks[k] = s.recentBooks[k - 1];
        s.recentBooks[0] = entry;
    } else {
        for (int k = kRecentBookCount - 1; k > 0; --k)
            s.recentBooks[k] = s.recentBooks[k - 1];
        clearRecentEntry(&s.recentBooks[0]);
        std::memcpy(s.recentBooks[0].path, wanted, sizeof wanted);
    }
    std::memcpy(s.bookPath, wanted, sizeof wanted);

    if (found >= 0) {
        const RecentBookEntry& entry = s.recentBooks[0];
        s.textStart = entry.bookWords[0];
        s.bookSize = entry.bookWords[1];
        s.textLength = entry.bookWords[2];
        s.bookPosition[0] = entry.jumpSlots[0].entry;
        s.bookPosition[1] = entry.jumpSlots[0].node;
        s.bookPosition[2] = entry.jumpSlots[0].offset;
    } else {
        s.textStart = s.bookSize = s.textLength = 0;
        s.bookPosition[0] = s.bookPosition[1] = s.bookPosition[2] = 0;
    }
    return true;
}

void savePreset(int n)
{
    if (!engine().theSettings || n < 0 || n >= kPresetCount)
        return;
    const ViewerSettings& s = *engine().theSettings;
    Preset& p = engine().theSettings->presets[n];
    p.fontSize = s.fontSize;
    p.backgroundColour = s.backgroundColour;
    p.textColour = s.textColour;
    p.lineSpacing = static_cast<std::uint8_t>(s.lineSpacing);
    p.charSpacing = static_cast<std::uint8_t>(s.charSpacing);
    p.lineFeedMode = static_cast<std::uint8_t>(s.lineFeedMode);
    p.bold = static_cast<std::uint8_t>(s.bold);
    p.margin = static_cast<std::uint8_t>(s.margin);
    p.rubyMode = static_cast<std::uint8_t>(s.rubyMode);
    p.layoutMode = static_cast<std::uint8_t>(s.layoutMode);
    p.fontOption = static_cast<std::uint8_t>(s.fontOption);
    p.markColour = static_cast<std::uint8_t>(s.markColour);
    p.fontChoice = s.fontChoice;
    std::memcpy(engine().theSettings->presetFontFamilies[n], s.fontFamily, sizeof s.fontFamily);
    terminate(engine().theSettings->presetFontFamilies[n]);
}

void loadPreset(int n)
{
    if (!engine().theSettings || n < 0 || n >= kPresetCount)
        return;
    ViewerSettings& s = *engine().theSettings;
    const Preset& p = s.presets[n];
    s.fontSize = p.fontSize;
    s.backgroundColour = p.backgroundColour;
    s.textColour = p.textColour;
    s.lineSpacing = p.lineSpacing;
    s.charSpacing = p.charSpacing;
    s.lineFeedMode = p.lineFeedMode;
    s.bold = p.bold;
    s.margin = p.margin;
    s.rubyMode = p.rubyMode;
    s.fontOption = p.fontOption;
    s.markColour = p.markColour;

    int mode = p.layoutMode;
    const bool writingFixed = openBook().writingFixed();
    const bool holdingFixed = openBook().holdingFixed();
    if (writingFixed || holdingFixed) {
        const bool landscape
            = holdingFixed ? isHoldingLandscape(s.layoutMode) : isHoldingLandscape(p.layoutMode);
        const bool vertical
            = writingFixed ? isWritingVertical(s.layoutMode) : isWritingVertical(p.layoutMode);
        mode = layoutModeFor(landscape, vertical);
    }
    s.layoutMode = mode;

    s.fontChoice = p.fontChoice;
    std::memcpy(s.fontFamily, s.presetFontFamilies[n], sizeof s.fontFamily);
    // Presets may come from an older file; keep every index inside its table.
    clampSettings(s);
    applyFontFamily();
    terminate(s.fontFamily);
    normaliseFontSize(s);
    setCurrentColours(s);
    applyCurrentFontSize();
    structured().applyAllDisplayAttributes();
}
