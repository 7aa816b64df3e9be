// The installed bridges and their quiet defaults.
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/QuietFrontEnd.h"
#include "reader/engine/bridges/BookRecords.h"
#include "reader/engine/bridges/DocumentSource.h"
#include "reader/engine/bridges/StructuredServices.h"

namespace {

// Gives the page geometry a usable inset before a plain-text layout has installed its own
// provider.
class FixedPageFrame final : public PageFrameProvider {
public:
    int recomputePageFrame() override { return 4; }
};

QuietFrontEnd quietFrontEnd;
FrontEndBridge* installedFrontEnd = &quietFrontEnd;
FixedPageFrame fixedPageFrame;
PageFrameProvider* installedPageFrame = &fixedPageFrame;
// StructuredServices can be instantiated itself, so a plain object serves here; DocumentSource and
// BookRecords are purely abstract and need the subclasses below.
StructuredServices standInServices;
StructuredServices* installedServices = &standInServices;

// No structured book: no container to read, no entry, no jump, no book-information area.
class NoDocument final : public DocumentSource {
public:
    // Neither the count nor the buffer is written, so a caller must test for the negative result
    // before using either.
    int bvfReadEntryAt(
        std::intptr_t, const char*, std::uint32_t, std::uint32_t, std::uint32_t*, void*) override
    {
        return -1;
    }
    int bvfReadEntry(std::intptr_t, const char*, void*, std::size_t) override { return -1; }
    std::intptr_t openBookHandle() override { return -1; }
    const void* currentEntryItem() override { return nullptr; }
    const char* entryItemName(const void*) override { return nullptr; }
    // The empty braces give a request with all three fields 0.
    StructuredJumpRequest takeJumpRequest() override { return {}; }
    char* takeBookInfoArea(std::size_t) override { return nullptr; }
};
NoDocument noDocument;
DocumentSource* installedDocumentSource = &noDocument;

// No structured book: no entries, no bookmarks, no object states, no book-information texts.
class NoBookRecords final : public BookRecords {
public:
    int bvfBookInfoByPath(const char*, BvfBookTexts&) override { return -1; }
    int entryCount() override { return 0; }
    EntryRecord* entryRecordAt(int) override { return nullptr; }
    EntryRecord* findObjectInCurrentVolume(const char*) override { return nullptr; }
    // With entryCount() at 0, this 0 is the not-found answer and no usable index.
    int objectEntryIndex(const char*) override { return 0; }
    ObjectStateList* pageObjectData(bool, int) override { return nullptr; }
    BookmarkTable* bookmarks() override { return nullptr; }
    BookDisplayLayer* bookDisplayLayer() override { return nullptr; }
    const std::uint16_t* documentLineStartForbidden() override { return nullptr; }
    const std::uint16_t* documentLineEndForbidden() override { return nullptr; }
    const std::uint16_t* defaultLineStartForbidden() override { return nullptr; }
    const std::uint16_t* defaultLineEndForbidden() override { return nullptr; }
};
NoBookRecords noBookRecords;
BookRecords* installedBookRecords = &noBookRecords;

} // namespace

FrontEndBridge& frontEnd()
{
    // The reference names the bridge installed at the time of the call; one kept across a later
    // install still points to the former bridge.
    return *installedFrontEnd;
}

void setFrontEndBridge(FrontEndBridge* bridge)
{
    installedFrontEnd = bridge ? bridge : &quietFrontEnd;
}

PageFrameProvider& pageFrame()
{
    return *installedPageFrame;
}

void setPageFrameProvider(PageFrameProvider* provider)
{
    installedPageFrame = provider ? provider : &fixedPageFrame;
}

StructuredServices& structured()
{
    return *installedServices;
}

void setStructuredServices(StructuredServices* services)
{
    // Only the address is stored, so the services must outlive their installation; pass null
    // before destroying them.
    installedServices = services ? services : &standInServices;
}

DocumentSource& documentSource()
{
    return *installedDocumentSource;
}

void setDocumentSource(DocumentSource* source)
{
    // The pointer is swapped without a lock while entry reads may come from the sound thread, so
    // change the source only when no read is running.
    installedDocumentSource = source ? source : &noDocument;
}

BookRecords& bookRecords()
{
    return *installedBookRecords;
}

void setBookRecords(BookRecords* records)
{
    // This leaves the other bridges as they are: records and structured services are installed and
    // reset separately.
    installedBookRecords = records ? records : &noBookRecords;
}
