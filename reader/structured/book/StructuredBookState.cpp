// The one state of the open structured book and the pointer to its compiled main document.
#include "reader/structured/book/StructuredBookState.h"

#include "reader/structured/book/EntryTable.h"

#include <new>

namespace {

std::unique_ptr<StructuredBookState> theState;
DocumentRoot* theRoot = nullptr;

} // namespace

StructuredBookState::StructuredBookState()
{
    for (BookPosition& item : returnStack)
        item.entry = -1;
}

StructuredBookState::~StructuredBookState() = default;

StructuredBookState* bookState()
{
    return theState.get();
}

bool createBookState()
{
    theState.reset(new (std::nothrow) StructuredBookState);
    return theState != nullptr;
}

void destroyBookState()
{
    theState.reset();
}

DocumentRoot* documentRoot()
{
    return theRoot;
}

DocumentRoot& documentRootStorage()
{
    static DocumentRoot root;
    return root;
}

void setDocumentRoot(DocumentRoot* root)
{
    theRoot = root;
}
