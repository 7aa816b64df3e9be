// The pictures of the page shown.
#include "reader/structured/image/PageObjects.h"

#include <algorithm>

namespace {

// Keeps one list, created on first use; showPageObjects overwrites it in place, so a reference
// from pageObjects stays good and shows the new pictures.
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

void showPageObjects(const std::vector<PageObjectRecord>& pictures)
{
    const std::size_t kept = std::min(pictures.size(), kPageObjectLimit);
    records().assign(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(kept));
}
