// mp3framedec: decode an MPEG audio Layer III file with the frame library alone, feeding the
// ring by hand. Usage: mp3framedec [-r] [-q] [-n repeats] in.mp3 [out.wav|out.raw]
//   -r  write raw interleaved s16 little-endian instead of WAV
//   -q  no summary on stderr
//   -n  decode the file n times (for timing; output written once, by the last pass)
// Mono streams are written as mono. Frames the reservoir cannot serve produce no samples.
// The PCM goes out as it is decoded, in large blocks, behind a WAV header whose sizes are
// written last; the file appears under its name only when complete (platform/outputfile: it is
// written through a link, keeps the mode of a file it replaces, and is never a folder, a FIFO, a
// device or the input). A FIFO or a device is refused unopened as the input, and a file without a
// frame in its first 8 MiB after an ID3v2 tag unread further. Exit status: 0 decoded, 1 no frame
// or a file could not be read or written, 2 usage, 3 the stream lost its sync between frames or
// ends inside a frame (cut short), or frames were damaged and decoded as silence: the output holds
// what could be decoded. "-" is refused by name as either file (the WAV's sizes are written last).
#include "Mp3FrameDecoder.h"
#include "Mp3Tables.h"
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/args/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "mp3framedec",
    "usage: mp3framedec [-r] [-q] [-n repeats] in.mp3 [out.wav|out.raw]\n",
    "Decodes an MPEG audio Layer III file with the frame library alone.\n"
    "  -r  write raw interleaved s16 little-endian instead of WAV\n"
    "  -q  no summary on standard error\n"
    "  -n  decode the file n times (for timing; the output is written once, by the last pass)\n"
    "Both are files: \"-\" (standard input or output) is refused.\n"
    "Exit status: 0 decoded, 1 no frame, or a file could not be read or written, 2 bad arguments,\n"
    "3 the stream lost its sync, is cut short or holds damaged frames (decoded as silence): the\n"
    "output holds what could be decoded.\n" };

const int kRates[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };

// Where the samples go: a file written through one staging block, or nowhere (timing passes).
// The file is the output writer's (platform/outputfile): it appears under its name only when
// complete, and a failure or a termination signal leaves nothing beside it.
class PcmSink {
public:
    // Writes into `output` (null: nowhere), WAV or raw.
    PcmSink(platform::OutputFile* output, bool raw)
        : output_(output)
        , raw_(raw)
    {
        if (!output_)
            return;
        staging_.reserve(kStagingSamples);
        if (!raw_) {
            const std::string placeholder = wavHeader(0, 0, 0);
            ok_ = output_->write(placeholder.data(), placeholder.size());
        }
    }

    void add(const short* samples, size_t count)
    {
        samples_ += count;
        if (!output_)
            return;
        while (count > 0) {
            const size_t n = std::min(count, kStagingSamples - staging_.size());
            staging_.insert(staging_.end(), samples, samples + n);
            samples += n;
            count -= n;
            if (staging_.size() == kStagingSamples)
                flush();
        }
    }

    // Writes what is staged and the final header, then gives the file its name.
    bool commit(int channels, int rate)
    {
        flush();
        if (!raw_) {
            const std::string header = wavHeader(channels, rate, static_cast<uint32_t>(samples_ * 2));
            ok_ = ok_ && output_->writeAt(0, header.data(), header.size());
        }
        return ok_ && output_->commit();
    }

private:
    static constexpr size_t kStagingSamples = 1 << 19; // 1 MiB of 16-bit samples

    static void putLe(std::string& s, uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }

    static std::string wavHeader(int channels, int rate, uint32_t dataBytes)
    {
        std::string header = "RIFF";
        putLe(header, 36 + dataBytes, 4);
        header += "WAVEfmt ";
        putLe(header, 16, 4);
        putLe(header, 1, 2); // PCM
        putLe(header, static_cast<uint32_t>(channels), 2);
        putLe(header, static_cast<uint32_t>(rate), 4);
        putLe(header, static_cast<uint32_t>(rate * channels * 2), 4);
        putLe(header, static_cast<uint32_t>(channels * 2), 2);
        putLe(header, 16, 2);
        header += "data";
        putLe(header, dataBytes, 4);
        return header;
    }

    // Samples to little-endian bytes, one block at a time.
    void flush()
    {
        if (!output_ || staging_.empty())
            return;
        bytes_.resize(staging_.size() * 2);
        for (size_t i = 0; i < staging_.size(); ++i) {
            const auto v = static_cast<uint16_t>(staging_[i]);
            bytes_[2 * i] = static_cast<char>(v & 0xFF);
            bytes_[2 * i + 1] = static_cast<char>(v >> 8);
        }
        ok_ = ok_ && output_->write(bytes_.data(), bytes_.size());
        staging_.clear();
    }

    platform::OutputFile* output_;
    bool raw_ = false;
    std::vector<short> staging_;
    std::vector<char> bytes_;
    size_t samples_ = 0;
    bool ok_ = true;
};

// A stream whose first frame is not within this many bytes after its ID3v2 tag holds none: the
// search gives up instead of reading a long file (or gigabytes of a sparse one) to its end.
constexpr long long kMaxFirstFrameSearchBytes = 8 * 1024 * 1024;

// The bytes of the ID3v2 tag that begins `head` (10-byte header, @6: u32 size in 7-bit groups,
// big-endian, plus 10 more for a footer when flag 0x10 is set), or 0 when there is none.
long long id3v2TagBytes(const unsigned char* head, size_t count)
{
    if (count < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3')
        return 0;
    long long size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (head[i] & 0x7F);
    return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

struct Decoded {
    int channels = 0;
    int rate = 0;
    int frames = 0;
    int skipped = 0;
    int syncLosses = 0; // runs of bytes that were no frame, between two frames
    int concealed = 0; // frames decoded as silence: their data cannot be what an encoder wrote
    bool isCut = false; // the bytes end inside a frame

    bool isDamaged() const { return syncLosses > 0 || concealed > 0 || isCut; }
};

// The bytes of the frame whose header the decoder holds.
int frameBytesOf(const MP3FrameHeader& header)
{
    return mp3::kFrameBytes[header.versionId][header.samplingIndex][header.bitRateIndex] + header.paddingBit;
}

// Decodes the file from its start, reading it in blocks straight into the ring.
bool decodeFile(std::FILE* file, Decoded& out, PcmSink& sink)
{
    std::rewind(file);
    auto stream = std::make_unique<MP3BitStream>();
    auto state = std::make_unique<MP3DecoderState>();
    InitMP3Decoder(state.get(), stream.get(), 1);
    std::vector<short> pcm(kMP3MaxPcmPerFrame);
    std::vector<short> left(kMP3MaxPcmPerFrame);
    std::vector<char> block(MP3BitStream::kSize);
    bool atEnd = false;
    long long bytesRead = 0;
    long long searchLimit = kMaxFirstFrameSearchBytes;
    long long gapBytes = 0; // bytes passed over since the last frame
    for (;;) {
        if (StreamBytesRemaining(stream.get()) < 4096 && !atEnd) {
            if (out.frames == 0 && out.skipped == 0 && bytesRead > searchLimit)
                break;
            const size_t room = static_cast<size_t>(MP3BitStream::kSize - StreamBytesRemaining(stream.get()));
            const size_t n = std::fread(block.data(), 1, room, file);
            if (bytesRead == 0)
                searchLimit += id3v2TagBytes(reinterpret_cast<const unsigned char*>(block.data()), n);
            bytesRead += static_cast<long long>(n);
            atEnd = n < room;
            PutStreamBytes(stream.get(), block.data(), static_cast<int>(n));
        }
        const int heldBefore = StreamBytesRemaining(stream.get());
        const int status = DecodeMP3Frame(stream.get(), pcm.data(), state.get());
        const int consumed = heldBefore - StreamBytesRemaining(stream.get());
        if (status != kMP3FrameDecoded && status != kMP3ReservoirMissing) {
            gapBytes += consumed;
            if (!atEnd || (status != kMP3NoSync && status != kMP3NeedMoreData))
                continue;
            // A frame begun and not whole when the bytes end: the file is cut short. Bytes that
            // hold no frame at all after the last one (a tag) are no damage.
            out.isCut = status == kMP3NeedMoreData && StreamBytesRemaining(stream.get()) > 0;
            break;
        }
        // Bytes passed over between two frames: the stream lost its place.
        gapBytes += consumed - frameBytesOf(state->header);
        if (gapBytes > 0 && out.frames + out.skipped > 0)
            ++out.syncLosses;
        gapBytes = 0;
        if (status == kMP3ReservoirMissing) {
            ++out.skipped;
            continue;
        }
        const int channels = state->channels;
        if (out.channels == 0) {
            out.channels = channels;
            out.rate = kRates[state->header.versionId][state->header.samplingIndex];
        }
        ++out.frames;
        if (state->concealed != kMP3NotConcealed)
            ++out.concealed;
        const int perChannel = state->pcmCount / 2;
        if (out.channels == 2 && channels == 2) {
            sink.add(pcm.data(), static_cast<size_t>(state->pcmCount));
            continue;
        }
        // A mono stream keeps its left places; a mono frame in a stereo stream goes to both.
        size_t n = 0;
        for (int i = 0; i < perChannel; ++i) {
            left[n++] = pcm[static_cast<size_t>(2 * i)];
            if (out.channels == 2)
                left[n++] = pcm[static_cast<size_t>(2 * i)];
        }
        sink.add(left.data(), n);
    }
    return out.channels != 0;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, { { "-r" }, { "-q" }, { "-n", "a count" } });
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    const bool raw = arguments.isSet("-r");
    const bool quiet = arguments.isSet("-q");
    const int repeats = arguments.isSet("-n") ? std::max(1, std::atoi(arguments.value("-n").c_str())) : 1;
    const std::vector<std::string>& args = arguments.operands();
    if (args.empty())
        return arguments.refuse();
    if (args[0] == "-")
        return arguments.refuse("\"-\": standard input is not read: name an MP3 file");
    if (args.size() >= 2 && args[1] == "-")
        return arguments.refuse("\"-\": standard output is not written: name an output file");
    // A FIFO or a device is refused by its kind, unopened. An MP3 stream has no largest size.
    platform::InputFile input(args[0].c_str(), { UINT64_MAX, false, "an MP3 file" });
    std::FILE* in = input.releaseStream();
    if (!in) {
        std::fprintf(stderr, "mp3framedec: cannot open %s\n", input.message().c_str());
        return 1;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, std::fclose);
    // Judged before anything is decoded; written by the last pass.
    std::unique_ptr<platform::OutputFile> output;
    if (args.size() >= 2) {
        output = std::make_unique<platform::OutputFile>(args[1].c_str());
        if (!output->isOpen()) {
            std::fprintf(stderr, "mp3framedec: %s\n", output->message().c_str());
            return 1;
        }
    }
    Decoded decoded;
    for (int r = 0; r < repeats; ++r) {
        const bool writes = r + 1 == repeats && output;
        PcmSink sink(writes ? output.get() : nullptr, raw);
        decoded = Decoded {};
        if (!decodeFile(in, decoded, sink)) {
            std::fprintf(stderr, "mp3framedec: no decodable frame in %s\n", args[0].c_str());
            return 1;
        }
        if (writes && !sink.commit(decoded.channels, decoded.rate)) {
            std::fprintf(stderr, "mp3framedec: %s\n", output->message().c_str());
            return 1;
        }
    }
    if (!quiet)
        std::fprintf(stderr, "%s: %d frames, %d skipped, %d Hz, %d channel(s)\n", args[0].c_str(),
            decoded.frames, decoded.skipped, decoded.rate, decoded.channels);
    if (!decoded.isDamaged())
        return 0;
    if (decoded.syncLosses > 0)
        std::fprintf(stderr,
            "mp3framedec: warning: %s: lost sync %d time(s) between frames: audio was lost\n",
            args[0].c_str(), decoded.syncLosses);
    if (decoded.concealed > 0)
        std::fprintf(stderr,
            "mp3framedec: warning: %s: %d damaged frame(s) decoded as silence: audio was lost\n",
            args[0].c_str(), decoded.concealed);
    if (decoded.isCut)
        std::fprintf(stderr,
            "mp3framedec: warning: %s: the audio data ends inside a frame: the file is cut short\n",
            args[0].c_str());
    if (output)
        std::fprintf(stderr, "mp3framedec: %s holds what could be decoded\n", args[1].c_str());
    return 3;
}
