// The two files of the book list that come from outside: the hidden-title list ("lumenReaderH")
// and the first bytes of a plain-text book, from which its title and author are read. The last
// input byte chooses: even, the bytes before it are a hidden-title file; odd, a book's head.
#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/library/HiddenTitleList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkHiddenTitles(const QByteArray& image)
{
    const HiddenTitleList list = HiddenTitleList::fromImage(image);
    require(list.count() <= kHiddenTitleCapacity);
    for (int i = 0; i < list.count(); ++i) {
        require(list.at(i).size() < kHiddenTitleRecordSize);
        require(!list.at(i).contains('\0'));
        const int found = list.find(list.at(i));
        require(found >= 0 && found <= i);
    }
    const QByteArray written = list.toImage();
    require(written.size() == kHiddenTitleHeaderSize + list.count() * kHiddenTitleRecordSize);
    const HiddenTitleList again = HiddenTitleList::fromImage(written);
    require(again.count() == list.count());
    for (int i = 0; i < list.count(); ++i)
        require(again.at(i) == list.at(i));
}

void checkHeader(const QByteArray& head)
{
    const PlainBookHeader header = parsePlainBookHeader(head);
    for (const QByteArray* field : { &header.title, &header.author }) {
        require(!field->isEmpty());
        require(field->size() < kHeaderFieldBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size - 1));
    if ((data[size - 1] & 1) == 0)
        checkHiddenTitles(bytes);
    else
        checkHeader(bytes);
    return 0;
}
