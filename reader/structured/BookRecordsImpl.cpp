// The per-book files' records mapped onto the open book's state, its entry table and the
// container reader.
#include "reader/structured/BookRecordsImpl.h"

#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/container/BookContainer.h"

#include <cstddef>

namespace {

// Answers record queries by forwarding to global functions of the same names or by handing out
// pointers into the open book's state. The pointers are borrowed, not copies, so callers must not
// free them or keep them past the state they point into. Where no book state, root or record is
// found, the pointer getters here return null, which callers must check.
const std::uint16_t* setOrNull(const LineBreakSet& set)
{
    return set ? set->data() : nullptr;
}

} // namespace

int BookRecordsImpl::bvfBookInfoByPath(const char* path, BvfBookTexts& info)
{
    char idValue[64];
    char text[4][256];
    const int status = ::bvfBookInfoByPath(path, idValue, text[0], text[1], text[2], text[3]);
    // Leaves `info` untouched on a negative status, before the uninitialised buffers could be
    // read.
    if (status < 0)
        return status;
    // `text` has four rows, so `info.texts` must not hold more than four; `idValue` is not passed
    // on.
    for (std::size_t i = 0; i < info.texts.size(); ++i)
        info.texts[i] = text[i];
    return status;
}

int BookRecordsImpl::entryCount()
{
    // The leading `::` is needed: without it the name would find this member and recurse without
    // end.
    return ::entryCount();
}

EntryRecord* BookRecordsImpl::entryRecordAt(int n)
{
    return ::entryRecordAt(n);
}

EntryRecord* BookRecordsImpl::findObjectInCurrentVolume(const char* identifier)
{
    return ::findObjectInCurrentVolume(identifier);
}

int BookRecordsImpl::objectEntryIndex(const char* identifier)
{
    return ::objectEntryIndex(identifier);
}

ObjectStateList* BookRecordsImpl::pageObjectData(bool volume, int n)
{
    // For the volume, `n` is ignored and the list comes from the document root's globals.
    if (volume) {
        DocumentRoot* root = documentRoot();
        return root ? &root->globals : nullptr;
    }
    EntryRecord* record = ::entryRecordAt(n);
    return record ? &record->objectStates : nullptr;
}

BookmarkTable* BookRecordsImpl::bookmarks()
{
    StructuredBookState* state = bookState();
    return state ? &state->bookmarks : nullptr;
}

BookDisplayLayer* BookRecordsImpl::bookDisplayLayer()
{
    StructuredBookState* state = bookState();
    return state ? &state->layers.bookLayer : nullptr;
}

const std::uint16_t* BookRecordsImpl::documentLineStartForbidden()
{
    return nullptr;
}

const std::uint16_t* BookRecordsImpl::documentLineEndForbidden()
{
    return nullptr;
}

const std::uint16_t* BookRecordsImpl::defaultLineStartForbidden()
{
    const StructuredBookState* state = bookState();
    // Null means either that no book is open or that its set is unset.
    return state ? setOrNull(state->lineStartForbidden) : nullptr;
}

const std::uint16_t* BookRecordsImpl::defaultLineEndForbidden()
{
    const StructuredBookState* state = bookState();
    return state ? setOrNull(state->lineEndForbidden) : nullptr;
}
