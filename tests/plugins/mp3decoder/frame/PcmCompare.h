// Compares decoded 16-bit PCM with a float reference decode: best alignment within a window of
// sample frames, then RMS and largest difference in LSB of 16-bit full scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PcmComparison {
    int offsetFrames = 0; // ours[i + offset] matches reference[i]
    double rmsLsb = 0;
    double maxLsb = 0;
    long comparedFrames = 0;
};

// Reads a canonical 16-bit PCM WAV (as mp3framedec writes it); false on any other layout.
bool readWav16(const std::string& path, std::vector<int16_t>& samples, int& channels, int& rate);
// Reads raw float32 little-endian samples.
bool readFloat32(const std::string& path, std::vector<float>& samples);

// reference is scaled by 32768 and clipped to the 16-bit range before comparing.
PcmComparison comparePcm(
    const std::vector<int16_t>& ours, const std::vector<float>& reference, int channels, int maxOffsetFrames);
