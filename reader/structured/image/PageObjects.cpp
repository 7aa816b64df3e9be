// The pictures of the page shown.
#include "reader/structured/image/PageObjects.h"

namespace {

std::vector<PageObjectRecord>& records()
{
    static std::vector<PageObjectRecord> list;
    return list;
}

} // namespace

const std::vector<PageObjectRecord>& pageObjects()
{
    return records();
}

void clearPageObjects()
{
    records().clear();
}

void recordPageObject(const PageObjectRecord& record)
{
    if (records().size() < kPageObjectLimit)
        records().push_back(record);
}
