// Opening and closing books, and the block reads of a plain-text book.
#include "reader/engine/navigation/BookFile.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/LocalFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
// Bytes at the head of the file that tell whether its lines end in a bare LF (bareLfText).
constexpr int kLineEndProbeBytes = 255;
// A page reopened at a saved offset keeps this much text before it, so the layout sees the line
// end or character just before the page.
constexpr std::int64_t kReopenLookBack = 2;

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};

// The block buffer and a second one of the same size that a block is read into first, so that
// a failed read leaves the block shown as it was. Both hold blockCapacity bytes and a 0.
std::unique_ptr<std::uint8_t[]> blockBufferStorage;
std::unique_ptr<std::uint8_t[]> readAsideStorage;
int blockCapacity = 0;
// The block size the page geometry asks for.
int plannedBlockBytes = kTextBlockFloorBytes;
std::unique_ptr<std::FILE, FileCloser> plainTextFile;
bool bufferAllocationFailureInjected = false;

// A zeroed pair of buffers of `bytes` (and the terminator); false, with nothing changed, when the
// memory cannot be had.
bool makeBuffers(int bytes, std::unique_ptr<std::uint8_t[]>& main, std::unique_ptr<std::uint8_t[]>& aside)
{
    if (bufferAllocationFailureInjected)
        return false;
    const std::size_t size = static_cast<std::size_t>(bytes) + 1;
    main.reset(new (std::nothrow) std::uint8_t[size]());
    aside.reset(new (std::nothrow) std::uint8_t[size]());
    return main && aside;
}

bool allocateBlockBuffer()
{
    if (blockBufferStorage)
        return true;
    std::unique_ptr<std::uint8_t[]> main;
    std::unique_ptr<std::uint8_t[]> aside;
    if (!makeBuffers(plannedBlockBytes, main, aside))
        return false;
    blockBufferStorage = std::move(main);
    readAsideStorage = std::move(aside);
    blockCapacity = plannedBlockBytes;
    engine().textBlockBuffer = blockBufferStorage.get();
    return true;
}

void freeBlockBuffer()
{
    blockBufferStorage.reset();
    readAsideStorage.reset();
    blockCapacity = 0;
    engine().textBlockBuffer = nullptr;
    setPlainTextBlock(nullptr);
    setPlainTextBlockLimit(nullptr, nullptr, true);
}

// Moves a pointer into the old buffer to the same byte of the new one.
template <typename Pointer>
void rebase(Pointer& p, const std::uint8_t* oldBuffer, std::uint8_t* newBuffer, int length)
{
    if (p && p >= oldBuffer && p <= oldBuffer + length)
        p = newBuffer + (p - oldBuffer);
}

// True when the text after the last '.' of the path begins with "txt" or "tlk" in any case.
bool hasPlainTextExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    char ext[4] = {};
    for (int i = 0; i < 3; ++i) {
        const char c = dot[1 + i];
        if (c == '\0')
            return false;
        ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::strcmp(ext, "txt") == 0 || std::strcmp(ext, "tlk") == 0;
}

// Size of an open file in bytes, or -1.
std::int64_t fileSize(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

// The text's length from textStart.
std::int64_t textExtent()
{
    return static_cast<std::int64_t>(engine().theSettings->bookSize) - engine().theSettings->textStart;
}

// Why the last openBookFile could not open the book, as the message to show; null when it has
// none of its own (a structured book's open reports its failures itself).
const char* openRefusal = nullptr;

// The message for a book that is not a regular file that could be opened.
const char* refusalFor(const platform::FileStatus& status)
{
    switch (status.kind) {
    case platform::FileKind::Missing:
        return kEucBookMissing;
    case platform::FileKind::Folder:
        return kEucBookIsFolder;
    case platform::FileKind::Special:
        return kEucBookIsSpecial;
    case platform::FileKind::Inaccessible:
    case platform::FileKind::Regular:
        break;
    }
    return kEucReadFailed;
}

void failOpen(const char* eucMessage)
{
    engine().bookLoadError = 1;
    if (eucMessage)
        frontEnd().showWarning(eucToString(eucMessage));
}

} // namespace

void injectBlockBufferAllocationFailure(bool fail)
{
    bufferAllocationFailureInjected = fail;
}

int textBlockBytes()
{
    return blockBufferStorage ? std::min(plannedBlockBytes, blockCapacity) : plannedBlockBytes;
}

int textBlockCapacity()
{
    return blockCapacity;
}

void reserveTextBlock(int bytes)
{
    plannedBlockBytes = std::clamp(bytes, kTextBlockFloorBytes, kMaxTextBlockBytes);
    if (!blockBufferStorage || blockCapacity >= plannedBlockBytes)
        return;
    std::unique_ptr<std::uint8_t[]> main;
    std::unique_ptr<std::uint8_t[]> aside;
    if (!makeBuffers(plannedBlockBytes, main, aside)) {
        plannedBlockBytes = blockCapacity;
        return;
    }
    const std::uint8_t* oldBuffer = blockBufferStorage.get();
    const int length = std::clamp(engine().blockLength, 0, blockCapacity);
    std::memcpy(main.get(), oldBuffer, static_cast<std::size_t>(length));
    main[static_cast<std::size_t>(length)] = 0;
    std::uint8_t* newBuffer = main.get();
    rebase(engine().pageStartPtr, oldBuffer, newBuffer, length);
    rebase(engine().pageEndPtr, oldBuffer, newBuffer, length);
    if (engine().theViewState)
        rebase(engine().theViewState->contentsSearchStart, oldBuffer, newBuffer, length);
    for (int i = 0; engine().lineTableArea && i < engine().lineTableCapacity; ++i)
        rebase(engine().lineTableArea[i], oldBuffer, newBuffer, length);
    const bool layoutOnBlock = plainTextBlock() == oldBuffer;
    blockBufferStorage = std::move(main);
    readAsideStorage = std::move(aside);
    blockCapacity = plannedBlockBytes;
    engine().textBlockBuffer = newBuffer;
    if (layoutOnBlock)
        setPlainTextBlock(engine().textBlockBuffer);
    setPlainTextBlockLimit(
        engine().textBlockBuffer, engine().textBlockBuffer + engine().blockLength, blockHoldsTextEnd());
}

bool blockHoldsTextEnd()
{
    if (!engine().theSettings)
        return true;
    return static_cast<std::int64_t>(engine().blockStart) + engine().blockLength >= textExtent();
}

bool plainTextFileOpen()
{
    return plainTextFile != nullptr;
}

std::int64_t blockOffsetOf(const std::uint8_t* p)
{
    if (!p || !engine().textBlockBuffer)
        return 0;
    return static_cast<std::int64_t>(engine().blockStart) + (p - engine().textBlockBuffer);
}

bool endsWithBareLf(const std::uint8_t* text, std::size_t length)
{
    if (!text)
        return false;
    for (std::size_t i = length; i > 0; --i) {
        if (text[i - 1] == kLf)
            return i - 1 > 0 && text[i - 2] != kCr;
    }
    return false;
}

void lfToCr(std::uint8_t* text, std::size_t length)
{
    if (!text)
        return;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == kLf)
            text[i] = kCr;
}

void bareLfToCr(std::uint8_t* text, std::size_t length, std::uint8_t byteBefore)
{
    if (!text)
        return;
    // Judged on the bytes as they were: of LF LF, the second is bare too.
    std::uint8_t before = byteBefore;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = text[i];
        if (byte == kLf && before != kCr)
            text[i] = kCr;
        before = byte;
    }
}

int readTextBlock(std::int64_t offset, int n)
{
    if (!plainTextFile || !engine().textBlockBuffer || !readAsideStorage || !engine().theSettings
        || !engine().theViewState || offset < 0 || n <= 0)
        return 255;
    n = std::min(n, blockCapacity);
    const std::int64_t at = offset + engine().theSettings->textStart;
    if (at < 0 || at > std::numeric_limits<long>::max() || offset > std::numeric_limits<std::int32_t>::max())
        return 255;
    // Read aside first: a failed read leaves the page shown and its block untouched. The byte
    // before the block (when there is one) tells whether an LF at its start follows a CR.
    std::uint8_t* fresh = readAsideStorage.get();
    std::uint8_t byteBefore = 0;
    if (at > 0) {
        if (std::fseek(plainTextFile.get(), static_cast<long>(at - 1), SEEK_SET) != 0
            || std::fread(&byteBefore, 1, 1, plainTextFile.get()) != 1) {
            std::clearerr(plainTextFile.get());
            return 255;
        }
    } else if (std::fseek(plainTextFile.get(), 0, SEEK_SET) != 0) {
        return 255;
    }
    const std::size_t got = std::fread(fresh, 1, static_cast<std::size_t>(n), plainTextFile.get());
    std::clearerr(plainTextFile.get());
    if (got == 0)
        return 255;
    // A 0 byte would end the text early for the layout and leave the rest unreachable.
    for (std::size_t i = 0; i < got; ++i)
        if (fresh[i] == 0)
            fresh[i] = ' ';
    bareLfToCr(fresh, got, byteBefore);
    std::memcpy(engine().textBlockBuffer, fresh, got);
    engine().textBlockBuffer[got] = 0;
    engine().blockStart = static_cast<std::int32_t>(offset);
    engine().blockLength = static_cast<std::int32_t>(got);
    setPlainTextBlock(engine().textBlockBuffer);
    setPlainTextBlockLimit(
        engine().textBlockBuffer, engine().textBlockBuffer + engine().blockLength, blockHoldsTextEnd());
    return 0;
}

bool openBookFile()
{
    ViewerSettings& s = *engine().theSettings;
    engine().plainBookOpen = 0;
    chooseBook(BookKind::PlainText);
    openRefusal = nullptr;
    // Only a regular file is a book: a FIFO or a device would block the open (and the program
    // with it), a folder holds no text. Judged before anything opens the path.
    const platform::FileStatus status = platform::fileStatus(s.bookPath);
    if (status.kind != platform::FileKind::Regular) {
        openRefusal = refusalFor(status);
        return false;
    }
    if (!hasPlainTextExtension(s.bookPath) && structured().isStructuredBookFile(s.bookPath)) {
        chooseBook(BookKind::Structured);
        s.bookSize = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(status.sizeBytes, 0, std::numeric_limits<std::int32_t>::max()));
        frontEnd().drawLabelText(kEucPleaseWait);
        const bool opened = structured().openStructuredBook(s.bookPath);
        if (!opened)
            chooseBook(BookKind::PlainText);
        return opened;
    }

    platform::FileStatus opened;
    std::unique_ptr<std::FILE, FileCloser> file(platform::openRegularFileStream(s.bookPath, &opened));
    if (!file) {
        openRefusal = refusalFor(opened);
        return false;
    }
    std::array<std::uint8_t, kLineEndProbeBytes> head {};
    const std::size_t got = std::fread(head.data(), 1, head.size(), file.get());
    engine().plainBookOpen = 1;
    engine().theViewState->bareLfText = endsWithBareLf(head.data(), got) ? 1 : 0;
    std::memset(engine().textBlockBuffer, 0, static_cast<std::size_t>(blockCapacity) + 1);
    const std::int64_t size = fileSize(file.get());
    s.bookSize = 0;
    if (size < 0) {
        openRefusal = kEucReadFailed;
        return false;
    }
    if (size == 0) {
        openRefusal = kEucBookEmpty;
        return false;
    }
    // Offsets are kept in 32-bit words: a larger file cannot be addressed.
    if (size > std::numeric_limits<std::int32_t>::max()) {
        openRefusal = kEucBookTooLarge;
        return false;
    }
    s.bookSize = static_cast<std::int32_t>(size);
    plainTextFile = std::move(file);
    return true;
}

void loadBook()
{
    if (!engine().theSettings || !engine().theViewState)
        return;
    ViewerSettings& s = *engine().theSettings;
    ViewState& view = *engine().theViewState;

    engine().bookLoadError = 0;
    for (JumpSlot& slot : view.positionHistory)
        slot = JumpSlot {};
    view.currentBookEntry = &s.recentBooks[0];
    view.fontTableBusy = 1;

    engine().plainBookOpen = 1;
    chooseBook(BookKind::PlainText);
    plainTextFile.reset();
    if (!allocateBlockBuffer()) {
        failOpen(kEucCannotAllocateMemory);
        view.fontTableBusy = 0;
        return;
    }
    engine().pageEndPtr = nullptr;
    engine().pageStartPtr = nullptr;
    engine().blockStart = 0;
    engine().blockLength = 0;
    s.bookSize = 0;
    engine().pageMetrics.pageAcross = static_cast<std::int16_t>(engine().viewWidth);
    engine().pageMetrics.pageAlong = static_cast<std::int16_t>(engine().viewHeight);
    engine().relayout();

    view.imageViewMode = 0;
    if (!openBookFile()) {
        failOpen(openRefusal);
        view.fontTableBusy = 0;
        return;
    }

    view.savedSearchMode = 0;
    if (s.fontChoice != 0) {
        loadExternalCharFont(s.fontChoice, 0);
        const int choice = s.fontChoice;
        if (choice < 1 || choice > kRegisteredFontCapacity || view.fontHandles[choice] < 0) {
            s.fontChoice = 0;
            engine().relayout();
        }
    }

    if (engine().plainBookOpen) {
        // A text start taken from an old settings entry may lie outside the file.
        if (s.textStart < 0 || s.textStart >= s.bookSize)
            s.textStart = 0;
        std::int64_t offset = s.bookPosition[2];
        // A book that shrank since its position was saved (or an empty slot) opens at its start
        // rather than failing for good.
        if (offset < 0 || offset >= textExtent())
            offset = 0;
        const std::int64_t back = offset >= kReopenLookBack ? kReopenLookBack : 0;
        if (readTextBlock(std::max<std::int64_t>(offset - back, 0), textBlockBytes()) != 0) {
            failOpen(kEucReadFailed);
            view.fontTableBusy = 0;
            return;
        }
        engine().pageStartPtr = engine().textBlockBuffer + back;
        if (engine().blockStart != 0) {
            ensureTextBeforePage();
            alignPageStartToLine();
        }
    }
    view.fontTableBusy = 0;
}

void closeStructuredBookIfOpen()
{
    if (openBook().kind() == BookKind::Structured)
        structured().closeStructuredBook();
    chooseBook(BookKind::PlainText);
}

void closePlainTextFile()
{
    freeBlockBuffer();
    // The line table points into the freed block: forget it, so no redraw reads freed text.
    if (engine().lineTableArea)
        std::fill(engine().lineTableArea, engine().lineTableArea + engine().lineTableCapacity, nullptr);
    plainTextFile.reset();
    closeStructuredBookIfOpen();
    engine().plainBookOpen = 1;
    engine().pageEndPtr = nullptr;
    engine().pageStartPtr = nullptr;
    engine().blockStart = 0;
    engine().blockLength = 0;
    if (engine().theSettings) {
        engine().theSettings->textStart = 0;
        engine().theSettings->bookSize = 0;
        engine().theSettings->textLength = 0;
        engine().theSettings->bookPosition[0] = 0;
        engine().theSettings->bookPosition[1] = 0;
    }
}
