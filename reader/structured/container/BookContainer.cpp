/*
 * Turns plain integer handles into open container contexts and guards them for concurrent callers.
 * bvfOpen reads a container's header into a new context and returns the slot index that owns it;
 * later calls pass that index back until bvfClose frees the slot. Handle calls mostly go through
 * withContainer, which holds the busy word while a lambda maps the request onto the lookup layer.
 * The by-path calls read the book information without taking a slot. Opening, probing and by-path
 * reads first clear the recorded fault, so the fault text describes the latest of them.
 */
#include "reader/structured/container/BookContainer.h"

#include "reader/structured/container/ContainerContext.h"
#include "reader/structured/container/ContainerFault.h"
#include "reader/structured/container/ContainerFormat.h"
#include "reader/structured/container/ContainerLookup.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr int kHandleSlots = 256;
constexpr std::size_t kLongestPath = 511;

// The index is the handle. A slot owns its context, and a null slot means the handle is not open.
std::unique_ptr<BvfContext> slots[kHandleSlots];
bool tableReady = false;
std::atomic_flag busy = ATOMIC_FLAG_INIT;

// The busy word: taken around every operation, never while already held.
class BusyHold {
public:
    // Spins until the flag was clear. The acquire here pairs with the release in the destructor,
    // so a holder sees the slot and context changes of the one before. The word is not recursive:
    // a thread that takes it twice waits for itself forever.
    BusyHold()
    {
        while (busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~BusyHold() { busy.clear(std::memory_order_release); }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
};

int checkHandle(int handle)
{
    // The cast folds both range checks into one: -1 becomes a huge unsigned value and is refused
    // like 256.
    if (static_cast<unsigned>(handle) >= kHandleSlots)
        return kBvfBadArgument;
    return slots[handle] ? kBvfOk : kBvfNotOpen;
}

// Runs `use` on the open container of `handle` while holding the busy word; the handle's status
// when it names no open container.
template <typename Use> int withContainer(int handle, Use use)
{
    // Taken before the handle is checked and kept until `use` has returned, so a bvfClose on
    // another thread cannot free the context in between. For the same reason `use` must not call a
    // function that takes the busy word itself.
    BusyHold hold;
    const int status = checkHandle(handle);
    return status == kBvfOk ? use(*slots[handle]) : status;
}

// A record read needs an entry of that name and an offset inside its data.
int checkRecordPlace(BvfContext& ctx, const char* name, std::int64_t offset)
{
    const int index = bvfFindEntry(ctx, name);
    // A failed lookup other than a bad argument is reported as kBvfInconsistent, which hides the
    // more exact status from record callers.
    if (index < 0)
        return index == kBvfBadArgument ? index : kBvfInconsistent;
    // The offset must lie strictly inside the data: an entry of 100 bytes accepts up to 99, an
    // empty entry accepts none. Negative offsets are turned away by the callers.
    if (offset >= std::int64_t(ctx.directory.entries[static_cast<std::size_t>(index)].dataLength))
        return kBvfBadArgument;
    return kBvfOk;
}

// Record reads refuse these names. The comparison takes the last four bytes as they are, so
// "a.jpg" matches but "a.JPG" does not.
bool isMediaName(const char* name)
{
    static const char* const media[]
        = { ".jpg", ".ccf", ".bmp", ".png", ".dcd", ".dcc", ".xml", ".wav", ".mp3" };
    const std::size_t length = std::strlen(name);
    if (length < 4)
        return false;
    for (const char* ending : media) {
        if (std::memcmp(name + length - 4, ending, 4) == 0)
            return true;
    }
    return false;
}

// A file name (what follows the last '/') that ends in ".tlf", in any case, and is longer than
// that: what the book list takes for a structured book.
bool hasContainerName(const char* path)
{
    static constexpr char kExtension[] = ".tlf";
    constexpr std::size_t kLength = sizeof kExtension - 1;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const std::size_t length = std::strlen(name);
    if (length <= kLength)
        return false;
    // For "/books/A.TLF" the name is "A.TLF" with length 5, so the loop compares the characters
    // from index 1, lowered, with ".tlf". A file called just ".tlf" has already failed the length
    // test.
    for (std::size_t i = 0; i < kLength; ++i) {
        const char c = name[length - kLength + i];
        if (std::tolower(static_cast<unsigned char>(c)) != kExtension[i])
            return false;
    }
    return true;
}

} // namespace

int bvfProbe(const char* path)
{
    clearContainerFault();
    if (path == nullptr || path[0] == '\0')
        return kBvfBadArgument;
    BusyHold hold;
    BvfBookInfo info;
    char magic[5] = {};
    const int status = readBookInfoByPath(path, info, magic);
    if (status == kBvfOpenFailed)
        return status;
    // Apart from a failed open, the probe tells two failures apart: an unsupported format, and
    // anything else as a read error.
    if (status != kBvfOk)
        return status == kBvfUnsupported ? kBvfUnsupported : kBvfReadError;
    return testFormatKind(info.version, info.formatName, magic) == kBvfOk ? kBvfOk : kBvfUnsupported;
}

int bvfOpen(const char* path)
{
    BusyHold hold;
    clearContainerFault();
    // True on the first open and after bvfReset; contexts still sitting in the slots are released
    // here.
    if (!tableReady) {
        for (auto& slot : slots)
            slot.reset();
        tableReady = true;
    }
    int handle = -1;
    // The lowest free slot wins, so the number of a closed handle is soon given out again. A full
    // table is reported before the path is even looked at.
    for (int i = 0; i < kHandleSlots && handle < 0; ++i) {
        if (!slots[i])
            handle = i;
    }
    if (handle < 0)
        return kBvfInconsistent;
    if (path == nullptr || path[0] == '\0')
        return kBvfBadArgument;
    std::unique_ptr<BvfContext> ctx(new (std::nothrow) BvfContext);
    if (!ctx)
        return kBvfNoMemory;
    ctx->file.reset(std::fopen(path, "rb"));
    if (!ctx->file)
        return kBvfOpenFailed;
    // Measured after the file was opened, so an overlong path that cannot be opened gives
    // kBvfOpenFailed rather than kBvfBadArgument.
    if (std::strlen(path) > kLongestPath)
        return kBvfBadArgument;
    ctx->path = path;
    int status = kBvfNoMemory;
    try {
        // Running out of memory while the header is read becomes a status instead of an exception
        // leaving this function.
        status = readContainerHeader(*ctx);
    } catch (const std::bad_alloc&) {
        status = kBvfNoMemory;
    }
    if (status != kBvfOk)
        return status;
    // The slot is filled last; a failure on the way drops the context and leaves the slot free.
    slots[handle] = std::move(ctx);
    return handle;
}

int bvfClose(int handle)
{
    BusyHold hold;
    const int status = checkHandle(handle);
    if (status != kBvfOk)
        return status;
    // Destroys the context, and with it the entry names handed out earlier as pointers.
    slots[handle].reset();
    return kBvfOk;
}

int bvfEntrySize(int handle, const char* name)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        const int index = bvfFindEntry(ctx, name);
        if (index < 0)
            return index;
        return static_cast<int>(ctx.directory.entries[static_cast<std::size_t>(index)].dataLength);
    });
}

int bvfReadEntry(int handle, const char* name, std::uint8_t* buffer)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        if (buffer == nullptr)
            return kBvfBadArgument;
        return bvfReadWholeEntry(ctx, name, buffer);
    });
}

int bvfVerifyEntry(int handle, const char* name)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int { return bvfVerifyWholeEntry(ctx, name); });
}

int bvfReadEntryAt(int handle, const char* name, std::int64_t offset, std::int64_t length,
    std::int64_t* count, std::uint8_t* buffer)
{
    if (offset < 0)
        return kBvfBadArgument;
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        if (count == nullptr || buffer == nullptr)
            return kBvfBadArgument;
        const int index = bvfFindEntry(ctx, name);
        if (index == kBvfBadArgument)
            return index;
        if (index < 0)
            return kBvfInconsistent;
        const std::int64_t size = ctx.directory.entries[static_cast<std::size_t>(index)].dataLength;
        if (offset >= size || length < 0)
            return kBvfBadArgument;
        return bvfReadEntryAtOffset(ctx, name, offset, length, count, buffer);
    });
}

int bvfEntryCount(int handle)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int { return ctx.directory.entryCount; });
}

int bvfEntryName(int handle, int index, const char** name)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        if (name == nullptr || index < 0 || index >= ctx.directory.entryCount)
            return kBvfBadArgument;
        // With volumes, an entry's name is read after the volume that covers its index has been
        // loaded. A volume with firstEntry 10 and entryCount 5 covers indexes 10 to 14; an index
        // that no volume covers is kBvfInconsistent.
        if (!ctx.directory.volumes.empty()) {
            int owner = -1;
            for (std::size_t v = 0; v < ctx.directory.volumes.size() && owner < 0; ++v) {
                const BvfVolume& volume = ctx.directory.volumes[v];
                if (index >= volume.firstEntry && index < volume.firstEntry + volume.entryCount)
                    owner = static_cast<int>(v);
            }
            if (owner < 0)
                return kBvfInconsistent;
            const int loaded = bvfLoadVolume(ctx, owner);
            if (loaded != kBvfOk)
                return loaded;
        }
        *name = ctx.directory.entries[static_cast<std::size_t>(index)].name;
        return *name ? kBvfOk : kBvfInconsistent;
    });
}

int bvfListEntries(int handle, const char* pattern, const char*** list)
{
    if (list == nullptr)
        return kBvfBadArgument;
    *list = nullptr;
    std::string lowered;
    if (pattern) {
        lowered = pattern;
        // Lowers ASCII letters only, independent of the locale; bytes of other characters stay
        // unchanged.
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        std::vector<const char*> names;
        const int count = bvfCollectNames(ctx, pattern ? lowered.c_str() : nullptr, names);
        // Zero matches and a negative status both leave here, with *list still null.
        if (count <= 0)
            return count;
        // One element more than the names, for the terminating null. Just the pointers are copied,
        // so the array outlives a bvfClose but the names in it do not.
        const char** array = new (std::nothrow) const char*[names.size() + 1];
        if (array == nullptr)
            return kBvfNoMemory;
        std::memcpy(array, names.data(), names.size() * sizeof(const char*));
        array[names.size()] = nullptr;
        *list = array;
        return count;
    });
}

void bvfFreeList(const char** list)
{
    delete[] list;
}

int bvfMainDocumentEntry(int handle, const char** name)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        if (name == nullptr)
            return kBvfBadArgument;
        return bvfFindMainDocument(ctx, name);
    });
}

int bvfRecordSize(int handle, const char* name, std::int64_t offset)
{
    // These checks come before the handle is looked at, so a media name gives kBvfBadArgument even
    // on a closed handle.
    if (name == nullptr || isMediaName(name) || offset < 0)
        return kBvfBadArgument;
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        const int status = checkRecordPlace(ctx, name, offset);
        return status == kBvfOk ? bvfMeasureRecord(ctx, name, offset) : status;
    });
}

int bvfReadRecord(int handle, const char* name, std::int64_t offset, std::uint8_t* buffer)
{
    if (name == nullptr || isMediaName(name) || offset < 0 || buffer == nullptr)
        return kBvfBadArgument;
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        const int status = checkRecordPlace(ctx, name, offset);
        return status == kBvfOk ? bvfCopyRecord(ctx, name, offset, buffer) : status;
    });
}

int bvfBookInfoByHandle(int handle, char* idKey, char* idValue, char* text1, char* text2, char* text3,
    char* text4, char* formatName, char* magic)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        // The texts are copied before the remaining checks, so these buffers may be filled
        // although the call then returns kBvfBadArgument.
        copyBookInfoTexts(ctx.info, idKey, idValue, text1, text2, text3, text4);
        // A null formatName is accepted only when the container's format name is empty; magic is
        // required.
        if ((formatName == nullptr && !ctx.info.formatName.empty()) || magic == nullptr)
            return kBvfBadArgument;
        copyBookInfoText(ctx.info.formatName, formatName, 32);
        std::memcpy(magic, ctx.magic, 5);
        if (testFormatKind(ctx.version, ctx.info.formatName, ctx.magic) != kBvfOk)
            return kBvfBadArgument;
        return kBvfOk;
    });
}

int bvfBookInfoByPath(const char* path, char* idValue, char* text1, char* text2, char* text3, char* text4)
{
    BusyHold hold;
    clearContainerFault();
    BvfBookInfo info;
    char magic[5] = {};
    int status = readBookInfoByPath(path, info, magic);
    if (status == kBvfOk)
        status = testFormatKind(info.version, info.formatName, magic);
    if (status != kBvfOk)
        return status;
    // Reached after both the read and the format test succeeded, so on failure the caller's
    // buffers are untouched.
    copyBookInfoTexts(info, nullptr, idValue, text1, text2, text3, text4);
    return kBvfOk;
}

int bvfFormatByPath(const char* path, char* formatName, char* magic)
{
    BusyHold hold;
    clearContainerFault();
    BvfBookInfo info;
    char localMagic[5] = {};
    int status = readBookInfoByPath(path, info, localMagic);
    if (status == kBvfOk)
        status = testFormatKind(info.version, info.formatName, localMagic);
    if (status != kBvfOk)
        return status;
    copyBookInfoText(info.formatName, formatName, 32);
    if (magic)
        std::memcpy(magic, localMagic, 5);
    return kBvfOk;
}

std::string bvfFaultText()
{
    return containerFaultText(lastContainerFault());
}

std::string bvfOpenFailureText(int status)
{
    // The fault must be fetched before this thread opens or probes again, because that clears it.
    // When it is empty, the message has no second line.
    const std::string fault = bvfFaultText();
    return containerStatusMessage(status) + (fault.empty() ? std::string() : "\n" + fault);
}

bool bvfIsContainerFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    // The name alone decides here, without opening the file. Otherwise four bytes are read and the
    // first is ignored; a file that is shorter or cannot be opened is no container.
    if (hasContainerName(path))
        return true;
    ContainerFile file(std::fopen(path, "rb"));
    char magic[4];
    return file && std::fread(magic, 1, sizeof magic, file.get()) == sizeof magic
        && std::memcmp(magic + 1, "VFA", 3) == 0;
}

int bvfEntryDigestKind(int handle, const char* name)
{
    return withContainer(handle, [&](BvfContext& ctx) -> int {
        // Preparing the entry, rather than just finding it, comes before its digest state is read.
        const int index = bvfPrepareEntry(ctx, name);
        if (index < 0)
            return index;
        return ctx.directory.states[static_cast<std::size_t>(index)].digest.kind;
    });
}

void bvfReset()
{
    // Frees nothing itself: the slots are emptied by the next bvfOpen. Clearing the busy word
    // would let a second operation in beside a running one, so no other thread may be inside the
    // reader at this point.
    tableReady = false;
    busy.clear();
}
