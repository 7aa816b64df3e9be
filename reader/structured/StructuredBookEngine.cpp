// Installing the structured-book engine's implementations into the reading engine.
#include "reader/structured/StructuredBookEngine.h"

StructuredBookEngine::~StructuredBookEngine()
{
    uninstall();
}

void StructuredBookEngine::install()
{
    setStructuredServices(&book);
    setDocumentSource(&documents);
    setBookRecords(&records);
    installed_ = true;
}

void StructuredBookEngine::uninstall()
{
    // Without this check an engine that was never installed would, on its destruction, remove the
    // implementations that another one had put in place.
    if (!installed_)
        return;
    setStructuredServices(nullptr);
    setDocumentSource(nullptr);
    setBookRecords(nullptr);
    installed_ = false;
}
