// The state of one open book container: header fields, book information, the directory with its
// entries and their verification states, and the volumes of a version-2.20 container. Owned by a
// slot of the reader's handle table; every function here runs with the reader's busy word held.
#pragma once

#include "reader/structured/container/BookInfoRecord.h"
#include "reader/structured/container/ContainerDigest.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using ContainerFile = std::unique_ptr<std::FILE, FileCloser>;

struct BvfDirEntry {
    std::uint16_t nameLength = 0;
    const char* name = nullptr; // into the directory's names blocks; null for an empty name
    std::uint8_t nameHash = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t headerOffset = 0;
};

enum : std::uint8_t { kEntryUnverified = 0, kEntryVerified = 1, kEntryFailed = 2 };

struct BvfEntryState {
    bool headerValidated = false;
    std::uint8_t verification = kEntryUnverified;
    DigestField digest; // taken from the entry header block when it is validated
};

struct BvfVolume {
    std::uint8_t extensionIndex = 0;
    std::uint8_t entryCount = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t hashLow = 0;
    std::uint16_t hashHigh = 0;
    int firstEntry = 0;
    bool loaded = false;
};

struct BvfDirectory {
    int entryCount = 0;
    std::vector<BvfDirEntry> entries;
    std::vector<BvfEntryState> states;
    int version = 100;
    std::vector<BvfVolume> volumes;
    std::vector<std::string> extensions;
    std::uint8_t hashKind = 0;
    DigestField volumeListDigest;
    std::vector<std::unique_ptr<char[]>> namesBlocks;

    int cachedIndex = -1;
    std::string cachedName;
    std::uint8_t cachedHash = 0;

    int recordEntry = -1;
    std::int64_t recordOffset = -1;
    std::int64_t recordSize = 0;
    std::uint8_t recordHeader[6] = {};
};

struct BvfContext {
    char magic[5] = { 'B', 'V', 'F', 'A', '\0' };
    int version = 100;
    std::uint8_t headerFlag = 1;
    std::uint32_t directoryOffset = 0;
    std::uint32_t infoOffset = 0;
    std::string reserved1;
    std::string reserved2;
    std::string path;
    ContainerFile file;
    std::int64_t fileSize = 0;
    BvfBookInfo info;
    BvfDirectory directory;
    // What entry data is read into to be digested when no caller takes the data: made at the
    // first such verification and kept while the container is open, so that it stays in the
    // processor's cache from one piece and one entry to the next. Its size is the lookup's piece.
    std::unique_ptr<std::uint8_t[]> verifyPiece;
};
