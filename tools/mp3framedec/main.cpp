// mp3framedec: decode an MPEG audio Layer III file with the frame library alone, feeding the
// ring by hand. Usage: mp3framedec [-r] [-q] [-n repeats] in.mp3 [out.wav|out.raw]
//   -r  write raw interleaved s16 little-endian instead of WAV
//   -q  no summary on stderr
//   -n  decode the file n times (for timing; output written once)
// Mono streams are written as mono. Frames the reservoir cannot serve produce no samples.
#include "Mp3FrameDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Decoded {
    std::vector<short> samples; // interleaved
    int channels = 0;
    int rate = 0;
    int frames = 0;
    int skipped = 0;
};

const int kRates[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };

bool decodeFile(const std::vector<char>& file, Decoded& out)
{
    auto stream = std::make_unique<MP3BitStream>();
    auto state = std::make_unique<MP3DecoderState>();
    InitMP3Decoder(state.get(), stream.get(), 1);
    std::vector<short> pcm(kMP3MaxPcmPerFrame);
    size_t fed = 0;
    for (;;) {
        if (StreamBytesRemaining(stream.get()) < 4096 && fed < file.size()) {
            const int room = MP3BitStream::kSize - StreamBytesRemaining(stream.get());
            const size_t n = std::min(static_cast<size_t>(room), file.size() - fed);
            fed += static_cast<size_t>(PutStreamBytes(stream.get(), file.data() + fed, static_cast<int>(n)));
        }
        const int status = DecodeMP3Frame(stream.get(), pcm.data(), state.get());
        if (status == kMP3NoSync || status == kMP3NeedMoreData) {
            if (fed >= file.size())
                break;
            continue;
        }
        if (status == kMP3ReservoirMissing) {
            ++out.skipped;
            continue;
        }
        if (status != kMP3FrameDecoded)
            continue;
        const int channels = state->channels;
        if (out.channels == 0) {
            out.channels = channels;
            out.rate = kRates[state->header.versionId][state->header.samplingIndex];
        }
        ++out.frames;
        const int perChannel = state->pcmCount / 2;
        if (out.channels == 2 && channels == 2) {
            out.samples.insert(out.samples.end(), pcm.begin(), pcm.begin() + state->pcmCount);
            continue;
        }
        for (int i = 0; i < perChannel; ++i) {
            out.samples.push_back(pcm[static_cast<size_t>(2 * i)]);
            if (out.channels == 2)
                out.samples.push_back(pcm[static_cast<size_t>(2 * i)]);
        }
    }
    return out.channels != 0;
}

void putLe(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeAtomically(const std::string& path, const std::string& header, const std::vector<short>& samples)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f.write(header.data(), static_cast<std::streamsize>(header.size()));
        std::string body;
        body.reserve(samples.size() * 2);
        for (short s : samples)
            putLe(body, static_cast<uint16_t>(s), 2);
        f.write(body.data(), static_cast<std::streamsize>(body.size()));
        f.close();
        if (!f)
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool raw = false;
    bool quiet = false;
    int repeats = 1;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-r"))
            raw = true;
        else if (!std::strcmp(argv[i], "-q"))
            quiet = true;
        else if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else
            args.emplace_back(argv[i]);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: mp3framedec [-r] [-q] [-n repeats] in.mp3 [out.wav|out.raw]\n");
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mp3framedec: cannot open %s\n", args[0].c_str());
        return 1;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<char> file(static_cast<size_t>(std::max<std::streamoff>(length, 0)));
    if (!in.read(file.data(), static_cast<std::streamsize>(file.size()))) {
        std::fprintf(stderr, "mp3framedec: cannot read %s\n", args[0].c_str());
        return 1;
    }
    Decoded decoded;
    decoded.samples.reserve(file.size() * 8);
    for (int r = 0; r < repeats; ++r) {
        decoded.samples.clear();
        decoded.frames = decoded.skipped = decoded.channels = decoded.rate = 0;
        if (!decodeFile(file, decoded)) {
            std::fprintf(stderr, "mp3framedec: no decodable frame in %s\n", args[0].c_str());
            return 1;
        }
    }
    if (!quiet)
        std::fprintf(stderr, "%s: %d frames, %d skipped, %d Hz, %d channel(s)\n", args[0].c_str(),
            decoded.frames, decoded.skipped, decoded.rate, decoded.channels);
    if (args.size() < 2)
        return 0;
    std::string header;
    if (!raw) {
        const uint32_t dataBytes = static_cast<uint32_t>(decoded.samples.size() * 2);
        header = "RIFF";
        putLe(header, 36 + dataBytes, 4);
        header += "WAVEfmt ";
        putLe(header, 16, 4);
        putLe(header, 1, 2); // PCM
        putLe(header, static_cast<uint32_t>(decoded.channels), 2);
        putLe(header, static_cast<uint32_t>(decoded.rate), 4);
        putLe(header, static_cast<uint32_t>(decoded.rate * decoded.channels * 2), 4);
        putLe(header, static_cast<uint32_t>(decoded.channels * 2), 2);
        putLe(header, 16, 2);
        header += "data";
        putLe(header, dataBytes, 4);
    }
    if (!writeAtomically(args[1], header, decoded.samples)) {
        std::fprintf(stderr, "mp3framedec: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}
