// The framing shared by the record files: a section is a u16 tag, a u32 length (the bytes after
// the length field up to and including the section's closing 0), its fields and a closing 0.
// Writers and readers work through the current record context.
#pragma once

#include "reader/engine/records/RecordIo.h"

#include <cstdint>
#include <string>

// Writes the tag and a 0 length; returns the section's start for endSection.
long beginSection(std::uint16_t tag);
// Writes the closing 0 and patches the length of the section that starts at `start`.
void endSection(long start);

// Reads a section head: the tag must be `tag`, the length (signed) non-negative, and the section
// must fit in the image.
bool readSectionHead(std::uint16_t tag, std::int32_t& length, const std::uint8_t*& cursor);
// Moves the cursor to the end of the section that starts at `start` (tag, length, `length`
// bytes); false when that lies past the image.
bool skipTo(const std::uint8_t* start, std::int32_t length, const std::uint8_t*& cursor);
// readString that also fails when a non-empty text does not fit in the image.
bool readText(RecordString& str, const std::uint8_t*& cursor);
std::string toStdString(const RecordString& str);
bool equalBytes(const RecordString& str, const std::string& text);
