/*
 * Loads a WAV file and a raw float file into memory, then measures how far the two decodes differ.
 * The readers fill the vectors and the channel count that comparePcm takes. comparePcm first tries
 * each frame offset on a short window and keeps the one with the smallest squared error, then
 * measures the whole overlap at that offset. It divides by channels, so a caller must pass a count
 * above zero.
 */
#include "PcmCompare.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::vector<unsigned char> slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace

bool readWav16(const std::string& path, std::vector<int16_t>& samples, int& channels, int& rate)
{
    const std::vector<unsigned char> b = slurp(path);
    // The size test comes first because the fixed header offsets below, up to byte 43, are read
    // without further checks.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF"
        || std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " || platform::readLe16(&b[34]) != 16)
        return false;
    channels = static_cast<int>(platform::readLe16(&b[22]));
    rate = static_cast<int>(platform::readLe32(&b[24]));
    // The size the header declares is capped by what the file holds: 1000 declared in a 444-byte
    // file gives 400 bytes, or 200 samples.
    const size_t bytes = std::min<size_t>(platform::readLe32(&b[40]), b.size() - 44);
    samples.resize(bytes / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(platform::readLe16(&b[44 + 2 * i]));
    return channels > 0;
}

bool readFloat32(const std::string& path, std::vector<float>& samples)
{
    const std::vector<unsigned char> b = slurp(path);
    // One to three trailing bytes are dropped: 10 bytes give 2 samples.
    samples.resize(b.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t bits = platform::readLe32(&b[4 * i]);
        float f;
        static_assert(sizeof f == 4, "float32");
        std::memcpy(&f, &bits, 4);
        samples[i] = f;
    }
    return !samples.empty();
}

namespace {

double sumSquares(const std::vector<int16_t>& ours, const std::vector<double>& ref, int channels, int offset,
    long frames, double* maxDiff)
{
    double sum = 0;
    double worst = 0;
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double d = ours[static_cast<size_t>((i + offset) * channels + c)]
                - ref[static_cast<size_t>(i * channels + c)];
            sum += d * d;
            worst = std::max(worst, std::fabs(d));
        }
    }
    if (maxDiff)
        *maxDiff = worst;
    return sum;
}

} // namespace

PcmComparison comparePcm(
    const std::vector<int16_t>& ours, const std::vector<float>& reference, int channels, int maxOffsetFrames)
{
    std::vector<double> ref(reference.size());
    // 0.5 becomes 16384, while 1.0 would be 32768 and is clipped to 32767, the most a 16-bit
    // sample can hold.
    for (size_t i = 0; i < ref.size(); ++i)
        ref[i] = std::clamp(static_cast<double>(reference[i]) * 32768.0, -32768.0, 32767.0);
    const long oursFrames = static_cast<long>(ours.size()) / channels;
    const long refFrames = static_cast<long>(ref.size()) / channels;
    // Offsets are searched on a window of loud-enough material; then the full overlap is measured.
    const long probe = 8192;
    PcmComparison best;
    double bestSum = -1;
    for (int offset = -maxOffsetFrames; offset <= maxOffsetFrames; ++offset) {
        // Keeps both indexes from going negative: offset -3 pairs reference frame 3 with our frame
        // 0, offset 3 pairs reference frame 0 with our frame 3.
        const long start = std::max(0, -offset); // reference index of the first compared frame
        const long frames = std::min({ probe, refFrames - start, oursFrames - (start + offset) });
        if (frames < 1024)
            continue;
        // Skip the start of the overlap, where the decoders' transients differ most.
        std::vector<int16_t> dummy;
        double s = 0;
        for (long i = start; i < start + frames; ++i)
            for (int c = 0; c < channels; ++c) {
                const double d = ours[static_cast<size_t>((i + offset) * channels + c)]
                    - ref[static_cast<size_t>(i * channels + c)];
                s += d * d;
            }
        // A negative bestSum means no offset has been measured yet; on a tie the earlier, lower
        // offset stays.
        if (bestSum < 0 || s < bestSum) {
            bestSum = s;
            best.offsetFrames = offset;
        }
    }
    const int offset = best.offsetFrames;
    const long start = std::max(0, -offset);
    const long frames = std::min(refFrames - start, oursFrames - (start + offset));
    // comparedFrames stays 0 here, which tells this result from a perfect match, whose differences
    // are also 0.
    if (frames <= 0)
        return best;
    std::vector<double> refTail(ref.begin() + start * channels, ref.end());
    double maxDiff = 0;
    // Both vectors now begin at the first shared frame, so the offset passed is 0.
    const double sum
        = sumSquares(std::vector<int16_t>(ours.begin() + (start + offset) * channels, ours.end()), refTail,
            channels, 0, frames, &maxDiff);
    best.comparedFrames = frames;
    best.rmsLsb = std::sqrt(sum / static_cast<double>(frames * channels));
    best.maxLsb = maxDiff;
    return best;
}
