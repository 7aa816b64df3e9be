// The book information of a container: an identifier as key and value, up to four text fields
// and the container's format name, parsed from the start of the information block's payload.
#pragma once

#include "reader/structured/container/ContainerDigest.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct BvfBookInfo {
    int version = 100;
    std::string idKey;
    std::string idValue;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    std::string formatName;
    std::uint8_t extraFlag = 0;
    DigestField digest;
};

// Parses the text record from payload[0..size) for a container of the given version (times 100).
// Every counted string must lie inside the payload: one that runs past it gives -4. Returns 0 and
// the bytes taken through *used, or -127 (no ':' in the identifier, unknown old version).
int parseBookInfo(
    BvfBookInfo& info, const std::uint8_t* payload, std::size_t size, int version, std::size_t* used);

// Copies text into a buffer of the given size, cut to size - 1 bytes, always terminated.
void copyBookInfoText(const std::string& text, char* buffer, std::size_t bufferSize);

// The six text fields into buffers of 128, 64, 256, 256, 256 and 256 bytes (any may be null);
// text4 stays empty for a record below version 1.10.
void copyBookInfoTexts(
    const BvfBookInfo& info, char* idKey, char* idValue, char* text1, char* text2, char* text3, char* text4);
