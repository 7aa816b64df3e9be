// The test tune format "TDTONE": a 20-byte header and 16-bit little-endian PCM whose every sample
// is a function of its frame index, so that a test knows the exact PCM a player must produce.
//   @0  6 bytes "TDTONE"
//   @6  u8  channels (1 or 2; mono is delivered with the left sample copied to the right)
//   @7  u8  flags: bit 0 makes open() fail
//   @8  u32 sampling rate in Hz, little-endian (0 is stored as given: the decoder reports it)
//   @12 u32 frame count, little-endian
//   @16 u32 seed, little-endian
//   @20 frames x channels samples, s16 little-endian
// Shared by the test decoder plug-in and the tests (header-only).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tdtone {

constexpr char kMagic[6] = { 'T', 'D', 'T', 'O', 'N', 'E' };
constexpr int kHeaderBytes = 20;
constexpr uint8_t kFlagOpenFails = 0x01;

struct Header {
    int channels = 2;
    uint8_t flags = 0;
    uint32_t rateHz = 44100;
    uint32_t frames = 0;
    uint32_t seed = 0;
};

// The format's own byte readers: the test decoder is a plug-in, which knows nothing but the plug-in
// interface.
inline uint16_t readLe16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t readLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void putLe32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// False when the bytes are not a header of ours.
inline bool parseHeader(const unsigned char* p, size_t size, Header& header)
{
    if (size < static_cast<size_t>(kHeaderBytes))
        return false;
    for (int i = 0; i < 6; ++i)
        if (p[i] != static_cast<unsigned char>(kMagic[i]))
            return false;
    if (p[6] != 1 && p[6] != 2)
        return false;
    header.channels = p[6];
    header.flags = p[7];
    header.rateHz = readLe32(p + 8);
    header.frames = readLe32(p + 12);
    header.seed = readLe32(p + 16);
    return true;
}

// Sample of channel `channel` at frame `frame`: a hash, so that a dropped, repeated or reordered
// stretch of any length shows.
inline int16_t sample(uint32_t frame, int channel, uint32_t seed)
{
    uint32_t x = frame * 2654435761u + static_cast<uint32_t>(channel) * 40503u + seed * 97u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<int16_t>(x >> 16);
}

// The stereo PCM a player must produce for frames [first, first + count), host order.
inline std::vector<int16_t> expectedStereo(const Header& header, uint32_t first, uint32_t count)
{
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(count) * 2);
    for (uint32_t f = first; f < first + count; ++f) {
        const int16_t left = sample(f, 0, header.seed);
        out.push_back(left);
        out.push_back(header.channels == 2 ? sample(f, 1, header.seed) : left);
    }
    return out;
}

inline bool writeFile(const std::string& path, const Header& header)
{
    std::vector<unsigned char> bytes(kHeaderBytes);
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<unsigned char>(kMagic[i]);
    bytes[6] = static_cast<unsigned char>(header.channels);
    bytes[7] = header.flags;
    putLe32(&bytes[8], header.rateHz);
    putLe32(&bytes[12], header.frames);
    putLe32(&bytes[16], header.seed);
    bytes.reserve(kHeaderBytes + static_cast<size_t>(header.frames) * header.channels * 2);
    for (uint32_t f = 0; f < header.frames; ++f)
        for (int c = 0; c < header.channels; ++c) {
            const uint16_t s = static_cast<uint16_t>(sample(f, c, header.seed));
            bytes.push_back(static_cast<unsigned char>(s));
            bytes.push_back(static_cast<unsigned char>(s >> 8));
        }
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace tdtone
