// The open in its order of steps, the close in the reverse order of what the open built, and
// the open's messages.
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/book/BookOpen.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/book/BookDisplayDefaults.h"
#include "reader/structured/book/BookFonts.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/PageLayoutState.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/bookinfo/BookInfoView.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/container/ContainerFault.h"
#include "reader/structured/document/MainDocumentLoader.h"
#include "reader/structured/image/PageImageCache.h"

namespace {

constexpr int kShowAlways = 3;
// What a main document that cannot be read reports: the book is damaged or of a kind not read.
constexpr int kDamagedBook = -19;

bool failStateAllocation = false;
// The handle of a container opened for other purposes while a book is being opened; -1 when none.
int openingContainerHandle = -1;

void warn(const QString& text)
{
    frontEnd().showWarningUnlessSilent(text, kShowAlways);
}

void warnNoMemory()
{
    warn(fromEuc(kEucCannotAllocateMemory));
}

// Undoes what a failed open built, so that no half-open book stays behind.
bool failOpen()
{
    closeStructuredBook();
    return false;
}

} // namespace

void injectBookStateAllocationFailure(bool fail)
{
    failStateAllocation = fail;
}

QString openErrorText(int code)
{
    return QString::fromStdString(containerStatusMessage(code));
}

QString containerOpenErrorText(int code)
{
    return QString::fromStdString(bvfOpenFailureText(code));
}

bool isStructuredBookFile(const char* path)
{
    return bvfIsContainerFile(path);
}

int openBookHandle()
{
    if (const StructuredBookState* state = bookState(); state && state->containerHandle >= 0)
        return state->containerHandle;
    return openingContainerHandle;
}

bool openStructuredBook(const char* path)
{
    closeStructuredBook();
    const int handle = bvfOpen(path);
    if (handle < 0) {
        warn(containerOpenErrorText(handle));
        return false;
    }
    openingContainerHandle = handle;

    DocumentRoot& root = documentRootStorage();
    root.reset();
    const bool stateMade = !failStateAllocation && createBookState();
    failStateAllocation = false;
    if (!stateMade) {
        warnNoMemory();
        return failOpen();
    }
    StructuredBookState& state = *bookState();
    state.containerHandle = handle;
    openingContainerHandle = -1;

    setDocumentRoot(&root);
    root.handle = handle;
    ContainerEntrySource source(handle);
    const int loaded = documentLoad(root, source);
    if (loaded != kDocOk || !root.volume) {
        warn(openErrorText(kDamagedBook));
        return failOpen();
    }
    state.displayRecord = root.displayRecord;
    state.bookInfoEntryName = root.bookInfoEntryName.substr(0, kBookInfoEntryNameMax);

    initDisplayAttributes(state.layers);
    root.volume->current = root.volume->entryAt(0);
    root.currentVolumeIndex = 0;
    applyBookDisplayDefaults(state);
    createPageLayoutState();
    extractBookFonts(handle);

    const int count = static_cast<int>(root.volume->entries.size());
    if (!initEntryTable(handle, path, count)) {
        warnNoMemory();
        return failOpen();
    }
    const bool goToPosition = state.pending.textOffset >= 1 || state.pending.charOffset >= 1;
    if (goToPosition) {
        requestPageStartAtSource(static_cast<std::uint32_t>(state.pending.textOffset),
            static_cast<std::uint32_t>(std::max(state.pending.charOffset, 0)));
    }
    if (!openEntryText(goToPosition, -1, 0)) {
        warn(openErrorText(kDamagedBook));
        return failOpen();
    }
    onEntryChanged();
    return true;
}

bool openEntryText(bool goToPosition, std::int64_t offset, int /*mode*/)
{
    StructuredBookState* state = bookState();
    const EntryItem* item = currentEntryItem();
    if (!state || !entryItemName(item))
        return false;
    resetPaging(); // its flow points into the tree this pass replaces
    const std::uint32_t size = item->textSize;
    std::uint32_t start = 0;
    const char* prefix = nullptr;
    if (size > kPartialParseBytes) {
        const std::int64_t target = offset < 0 ? state->pending.textOffset : offset;
        int index = 0;
        segmentOfOffset(static_cast<std::uint32_t>(std::max<std::int64_t>(target, 0)), &index, nullptr);
        // Two segments back, so that the page before the target can be laid out too.
        if (offset < 0 && index > 1)
            index -= 2;
        if (index < 2)
            index = 0;
        std::uint32_t length = 0;
        std::uint8_t flag = 0;
        prefix = segmentAt(index, &start, &length, &flag);
        if (!prefix)
            start = 0;
    }
    xmlSetCallbacks(&state->xmlState, onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
    if (!beginTreeParse(goToPosition ? 1 : 0, start, size, prefix, nullptr))
        return false;
    xmlParse(nullptr);
    // A window pass stops itself once it holds a page's worth of text; only a refused encoding
    // leaves nothing to show.
    if (state->xmlState.encodingRefused)
        return false;
    if (xmlAtEnd() != kXmlStopped)
        emptyHookB();
    return true;
}

void closeDocumentRoot()
{
    DocumentRoot* root = documentRoot();
    if (!root)
        return;
    const int handle = root->handle;
    root->reset();
    root->handle = -1;
    if (handle >= 0)
        bvfClose(handle);
    setDocumentRoot(nullptr);
}

void closeStructuredBook()
{
    endBookInfoViewOnClose();
    xmlForgetUnreadableEntries();
    StructuredBookState* state = bookState();
    if (state) {
        restoreUserDisplayAttributes(state->layers, true);
        deleteBookFontFiles();
        state->entryTable.reset();
        // A container the open did not hand to the document yet.
        if (!documentRoot() && state->containerHandle >= 0)
            bvfClose(state->containerHandle);
    }
    destroyBookState();
    freeDocumentTree();
    destroyPageLayoutState();
    // Pictures are cached by entry name: another book may use the same names.
    releasePageImages();
    closeDocumentRoot();
    if (openingContainerHandle != -1) {
        bvfClose(openingContainerHandle);
        openingContainerHandle = -1;
    }
}
