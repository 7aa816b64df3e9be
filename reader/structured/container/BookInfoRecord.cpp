/*
 * Decodes the information block's payload into a BvfBookInfo and copies its texts out to plain
 * character buffers. Parsing walks the payload once from front to back, so the order of the reads
 * is the record's layout. A failed read returns at once and leaves the fields filled so far in the
 * caller's struct.
 */
#include "reader/structured/container/BookInfoRecord.h"

#include "reader/structured/container/BvfStatus.h"

#include <cstring>

namespace {

class PayloadCursor {
public:
    PayloadCursor(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    bool readString(std::string& out)
    {
        // pos_ never exceeds size_, so the subtraction cannot wrap; the length is compared with
        // what is left instead of being added to pos_. The bytes 00 03 41 42 43 give "ABC" and
        // advance the cursor by 5.
        if (size_ - pos_ < 2)
            return false;
        const std::size_t length = (std::size_t(data_[pos_]) << 8) | data_[pos_ + 1];
        if (size_ - pos_ - 2 < length)
            return false;
        out.assign(reinterpret_cast<const char*>(data_ + pos_ + 2), length);
        pos_ += 2 + length;
        return true;
    }

    bool readByte(std::uint8_t& out)
    {
        if (pos_ >= size_)
            return false;
        out = data_[pos_++];
        return true;
    }

    std::size_t position() const { return pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace

int parseBookInfo(
    BvfBookInfo& info, const std::uint8_t* payload, std::size_t size, int version, std::size_t* used)
{
    info.version = version;
    PayloadCursor cursor(payload, size);
    std::string identifier;
    if (!cursor.readString(identifier))
        return kBvfReadError;
    const std::size_t colon = identifier.find(':');
    if (colon == std::string::npos)
        return kBvfInconsistent;
    // The first colon stays with the key and later ones go to the value: "a:b:c" gives "a:" and
    // "b:c".
    info.idKey = identifier.substr(0, colon + 1);
    info.idValue = identifier.substr(colon + 1);
    if (!cursor.readString(info.text1) || !cursor.readString(info.text2) || !cursor.readString(info.text3))
        return kBvfReadError;
    // Records below 2.00 carry no format name, so it is derived from the version and nothing is
    // consumed.
    if (version < 200) {
        if (version == 100)
            info.formatName = "bvf_page:1.00";
        else if (version == 110)
            info.formatName = "bvf_page:1.10";
        else
            return kBvfInconsistent;
    } else if (!cursor.readString(info.formatName)) {
        return kBvfReadError;
    }
    if (!cursor.readByte(info.extraFlag))
        return kBvfReadError;
    // A flag of 1 announces a fourth text followed by another flag byte, which overwrites the
    // first.
    if (version >= 110 && info.extraFlag == 1) {
        if (!cursor.readString(info.text4) || !cursor.readByte(info.extraFlag))
            return kBvfReadError;
    }
    if (used)
        *used = cursor.position();
    return kBvfOk;
}

void copyBookInfoText(const std::string& text, char* buffer, std::size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return;
    const std::size_t length = text.size() < bufferSize - 1 ? text.size() : bufferSize - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void copyBookInfoTexts(
    const BvfBookInfo& info, char* idKey, char* idValue, char* text1, char* text2, char* text3, char* text4)
{
    copyBookInfoText(info.idKey, idKey, 128);
    copyBookInfoText(info.idValue, idValue, 64);
    copyBookInfoText(info.text1, text1, 256);
    copyBookInfoText(info.text2, text2, 256);
    copyBookInfoText(info.text3, text3, 256);
    copyBookInfoText(info.version >= 110 ? info.text4 : std::string(), text4, 256);
}
