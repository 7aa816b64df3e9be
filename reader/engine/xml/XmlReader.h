// The streaming reader of a structured book's XML text: reads a byte range of one container entry
// (optionally after a prefix string) in 2048-byte blocks, decodes it as UTF-8 or Shift_JIS (by the
// XML declaration; UTF-8 without one) and hands start tags, end tags and runs of character data
// to three callbacks. Not a validating parser: no DTD, namespaces or numeric references; comments
// and CDATA sections are skipped; malformed tags are dropped without a callback.
//
// The caller owns the state record; `xmlSetCallbacks` makes it current (and clears it), then
// `xmlSetUserData` sets the range, then `xmlParse` reads until the input ends, the declared
// encoding is refused, or a callback stops it. A stopped parse continues with `xmlParseAll`.
// UI thread only; the entry bytes come through the guarded container reads.
#pragma once

#include "reader/engine/state/ReaderEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A start tag: its name, the number of attributes, the attribute strings (name, 0, value, 0, ...
// after the name's 0 in one buffer; null when there are none), their total bytes, and the source
// offset (one byte before the '<', never below 0). Returns 0 to stop reading.
using XmlStartElementCallback = int (*)(const char* name, int attributeCount, const char* attributes,
    int attributeBytes, std::uint32_t sourceOffset);
using XmlEndElementCallback = void (*)(const char* name);
// A run of character data: UTF-16 units (at most kXmlMaxRunUnits), the source offset of the run's
// first character and the run's length in source bytes. Returns 0 to stop reading.
using XmlCharactersCallback
    = int (*)(const std::uint16_t* units, int count, std::uint32_t sourceOffset, std::uint32_t sourceLength);

// What `xmlAtEnd` reports. The character 'c' is 99: a refused encoding and a stop by a callback
// give the same status, and callers treat both alike (the pass is over, its end hook not run).
// The state's `encodingRefused` tells them apart: a refused input is never read on.
enum XmlStatus : std::uint8_t {
    kXmlReading = 0, // input remains
    kXmlEnded = 1, // the end of the input was reached (or a read failed)
    kXmlEncodingRefused = 'c', // the declaration named an encoding other than UTF-8 or Shift_JIS
    kXmlStopped = 99, // a callback stopped the parse
};
static_assert(kXmlEncodingRefused == kXmlStopped, "the two statuses share one value");

inline constexpr std::size_t kXmlBlockBytes = 2048;
// Tag name and attribute strings of one start tag, terminators included.
inline constexpr std::size_t kXmlAttributeBytes = 16382;
// A name is at most 1022 bytes (1023 or more is no name), a quoted value at most 1022 bytes,
// an entity name at most 1022 characters: each fits the token buffer with its terminator.
inline constexpr std::size_t kXmlTokenBytes = 1024;
inline constexpr std::size_t kXmlMaxTokenLength = 1022;
inline constexpr int kXmlMaxRunUnits = 255;

struct XmlReaderState {
    std::uint32_t position = 0; // next byte of the block buffer
    std::uint32_t blockBase = 0; // of the block buffer, from the range start
    std::uint32_t blockLength = 0;
    std::uint32_t rangeStart = 0; // byte offset in the entry where reading starts
    std::uint32_t rangeLength = 0;
    const char* prefix = nullptr; // 0-terminated bytes read before the range; not owned
    std::uint32_t prefixIndex = 0;
    bool endFlag = false; // reading must stop
    std::uint8_t status = kXmlReading;
    bool encodingRefused = false;
    bool inputEnded = false; // no byte is left (end of range, or a failed read)
    std::uint16_t pushedBack = 0; // a unit read again next (0: none)
    std::uint16_t pendingLowSurrogate = 0; // second half of a 4-byte UTF-8 character
    bool literal = false; // the unit pushed back (or made by an entity) is text, not markup
    bool lastByteFromPrefix = false;
    char token[kXmlTokenBytes] = {};
    char attributes[kXmlAttributeBytes] = {};
    std::uint8_t block[kXmlBlockBytes] = {};
    std::uint32_t sourceOffset = 0; // entry offset of the character being read
    XmlStartElementCallback startElement = nullptr;
    XmlEndElementCallback endElement = nullptr;
    XmlCharactersCallback characters = nullptr;
    std::string entryName;
    bool lineBreaks = false; // a line break in character data gives a U+000D unit
    bool keepBlanks = false; // leading blanks of a run are kept
};

// The current state (null before the first set-up), and whether the text being read declared
// Shift_JIS (source offsets of the tree are counted in its bytes then).

// Makes `state` current, clears it whole, stores the callbacks and the keep-blanks flag, and
// resets the declared encoding to UTF-8.
void xmlSetCallbacks(XmlReaderState* state, XmlStartElementCallback startElement,
    XmlEndElementCallback endElement, XmlCharactersCallback characters, int keepBlanks);
// Clears the whole current state.
void xmlResetState();
// The byte range of the entry to read and an optional 0-terminated prefix read before it (kept
// by pointer: it must outlive the parse).
void xmlSetUserData(std::uint32_t rangeStart, std::uint32_t rangeLength, const char* prefix);

// Reads the named entry (null: the structured book's current entry item) from where the state
// stands until the input ends, the encoding is refused or a callback stops it.
void xmlParse(const char* entryName);
// Continues the current parse over the rest of the input.
void xmlParseAll();
// The status of the current state (XmlStatus); kXmlEnded when no state was ever set up.
int xmlAtEnd();

// A guarded read of `length` bytes at `offset` of the state's entry into its block buffer: the
// bytes read, or a negative status.
int xmlReadEntryBlock(std::uint32_t offset, std::uint32_t length);
// True when a read of the named entry failed (and was reported, once, naming the entry) since
// the failed entries were last forgotten.
bool xmlEntryUnreadable(const std::string& entryName);
// Forgets the failed entries: their book closed.
void xmlForgetUnreadableEntries();
