// The constant version records of the two fixed-point libraries (the audio decoder primitives and
// the signal library).
#pragma once

#include <cstdint>

namespace dsp {

struct DspLibraryVersion {
    std::int32_t versionNumber[4];
    char targetProcessor[4];
    const char* libraryFile;
    const char* versionText;
    const char* buildDate;
};

// Both return a record that lives as long as the program; callers must not change it.
const DspLibraryVersion* dspGetAudioLibraryVersion() noexcept;
const DspLibraryVersion* dspGetSignalLibraryVersion() noexcept;

} // namespace dsp
