// Shared set-up of the per-book file fuzzers: a scratch folder (in memory where the machine has
// it: every input is written, and may be set aside and written back) holding the book's file, a front
// end that answers every call and shows nothing (an unreadable user-data file is set aside with a
// message), and a fixed clock for the backup name, so that the one backup an input can make is
// removed after it. Made once per process.
#pragma once

#include "reader/engine/bridges/QuietFrontEnd.h"
#include "reader/engine/records/FileCopy.h"

#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

class SilentFrontEnd final : public QuietFrontEnd {
public:
    void showWarning(const QString&) override { ++warnings; }
    int showWarningUnlessSilent(const QString&, int) override { return 0; }
    int warnings = 0;
};

class RecordFileHarness {
public:
    // `extension` names the book's file: "cop" or "udt".
    explicit RecordFileHarness(const char* extension)
    {
        std::string root = scratchParent() + "/recordfile_fuzz.XXXXXX";
        if (!::mkdtemp(root.data()))
            std::abort();
        folder = root;
        bookPath = folder + "/book.bvf";
        filePath = folder + "/book." + extension;
        setFrontEndBridge(&frontEnd);
        setBackupClock([] { return static_cast<std::time_t>(43200); });
        std::string name;
        if (!makeBackupName(folder + "/", ".udt", name))
            std::abort();
        backupPath = name;
    }
    ~RecordFileHarness()
    {
        std::remove(filePath.c_str());
        std::remove(backupPath.c_str());
        ::rmdir(folder.c_str());
    }
    RecordFileHarness(const RecordFileHarness&) = delete;
    RecordFileHarness& operator=(const RecordFileHarness&) = delete;

    // The input as the book's file.
    void writeInput(const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* file = std::fopen(filePath.c_str(), "wb");
        if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
            std::abort();
    }
    // Removes what the input left beside the book: its backup.
    void endInput() const { std::remove(backupPath.c_str()); }

    std::string folder;
    std::string bookPath;
    std::string filePath;
    std::string backupPath;
    SilentFrontEnd frontEnd;
};
