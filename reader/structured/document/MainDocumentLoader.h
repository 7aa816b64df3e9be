// Loads the compiled main document: the main and content entries at open (the volume, its entry
// headers, the global variables, the table of contents and the display record), and one entry's
// page record when the entry is first needed. Big-endian tagged records; every field and
// reference is bounded by its buffer and by the record that encloses it. UI thread.
#pragma once

#include "reader/structured/document/DocumentModel.h"

#include <cstdint>
#include <string>
#include <vector>

// Where the loader reads container entries from: the open book's container, or bytes in memory
// (tests, fuzzing).
class EntrySource {
public:
    virtual ~EntrySource() = default;
    // The whole named entry; kDocOk, kDocNoMemory, or kDocParseError when it cannot be read.
    virtual int readEntry(const std::string& name, std::vector<std::uint8_t>& bytes) = 0;
    // The name of the main document entry; false when the container has none.
    virtual bool mainEntryName(std::string& name) = 0;
};

// Reads entries of an open container handle through the guarded reads.
class ContainerEntrySource : public EntrySource {
public:
    explicit ContainerEntrySource(int handle)
        : handle_(handle)
    {
    }
    int readEntry(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    bool mainEntryName(std::string& name) override;

private:
    int handle_;
};

// Fills the root from the main entry and the content entry; the root is reset first. Returns
// kDocOk, or the first failure (kDocParseError, kDocNoMemory); what was read before a failure
// stays in the root.
int documentLoad(DocumentRoot& root, EntrySource& source);
// Parses the page record of `entry` (text entry name, segments, anchors, type, variables on the
// first parse only, objects) and applies the states the user data brought. kDocOk, kDocNothing,
// kDocNoMemory or kDocParseError.
int pageParse(DocumentRoot& root, EntrySource& source, BookEntry& entry);
// Parses the entry's page when it is not parsed yet.
int ensureParsed(DocumentRoot& root, EntrySource& source, BookEntry& entry);

// The cached entry of that name (its offset set to `offset`), or the entry read and cached now;
// null when it cannot be read (`*status` then says why: kDocParseError or kDocNoMemory).
RefEntry* findOrLoadRefEntry(DocumentRoot& root, EntrySource& source, const std::string& name,
    std::uint32_t offset, int* status = nullptr);
// Reads an object's source record (0x0304) at the reference: its MIME type and the name of the
// entry that holds the object. kDocOk, kDocNothing when the entry cannot be read, kDocParseError
// on a wrong tag or a field out of range.
int objectSource(DocumentRoot& root, EntrySource& source, const std::string& entryName, std::uint32_t offset,
    std::string& mimeType, std::string& sourceEntry);
