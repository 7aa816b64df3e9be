// The structured-book engine as the reading engine reaches it: the services it calls, the source
// its parse passes read and the records its per-book files store. The program makes one and
// installs it before the first book opens; tests, tools and benchmarks do the same for their run.
// uninstall(), also on destruction, puts the engine's stand-ins back. GUI thread only.
#pragma once

#include "reader/structured/BookRecordsImpl.h"
#include "reader/structured/DocumentSourceImpl.h"
#include "reader/structured/StructuredServicesImpl.h"

class StructuredBookEngine {
public:
    StructuredBookEngine() = default;
    ~StructuredBookEngine();
    StructuredBookEngine(const StructuredBookEngine&) = delete;
    StructuredBookEngine& operator=(const StructuredBookEngine&) = delete;

    void install();
    void uninstall();

    StructuredServicesImpl book;
    DocumentSourceImpl documents;
    BookRecordsImpl records;

private:
    bool installed_ = false;
};
