/*
 * Hands out pointers to two constant records that differ only in their library file name; no
 * set-up call is needed, and each getter returns the same address every time.
 */
#include "reader/dsp/frame/DspLibraryVersion.h"

namespace dsp {

namespace {

constexpr DspLibraryVersion kAudioLibraryVersion { { 1, 1, 1, 1 }, { 'S', 'A', '1', '\0' }, "audio_r.a", "",
    "7/27/2001 1:05:16 PM" };
constexpr DspLibraryVersion kSignalLibraryVersion { { 1, 1, 1, 1 }, { 'S', 'A', '1', '\0' }, "signal_r.a", "",
    "7/27/2001 1:05:16 PM" };

} // namespace

const DspLibraryVersion* dspGetAudioLibraryVersion() noexcept
{
    return &kAudioLibraryVersion;
}

const DspLibraryVersion* dspGetSignalLibraryVersion() noexcept
{
    return &kSignalLibraryVersion;
}

} // namespace dsp
