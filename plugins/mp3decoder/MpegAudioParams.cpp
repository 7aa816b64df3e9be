// Bit-rate and sampling-frequency tables of the MPEG audio standards: ISO/IEC 11172-3 clause
// 2.4.2.3 (MPEG-1) and ISO/IEC 13818-3 clause 2.4.2.3 (MPEG-2 lower sampling frequencies),
// Layer III columns only.
#include "MpegAudioParams.h"

#include "Mp3FrameDecoder.h"

namespace mpegaudio {

namespace {
// [version id][sampling index]: version id 0 is MPEG-2 LSF, 1 is MPEG-1.
const int frequencyTable[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };
// [version id][bit-rate index]; index 0 is free format, which has no rate.
const int bitRateTable[2][15] = {
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },
};
const char* const versionNames[2] = { "MPEG-2 LSF", "MPEG-1" };
const char* const channelModeNames[4] = { "Stereo", "Joint Stereo", "Dual channel", "Mono" };
} // namespace

int frequencyHz(int versionId, int samplingIndex)
{
    if (versionId < 0 || versionId > 1 || samplingIndex < 0 || samplingIndex > 2)
        return 0;
    return frequencyTable[versionId][samplingIndex];
}

int bitRateKbps(int versionId, int bitRateIndex)
{
    if (versionId < 0 || versionId > 1 || bitRateIndex < 0 || bitRateIndex > 14)
        return 0;
    return bitRateTable[versionId][bitRateIndex];
}

int frameLengthBytes(const MP3FrameHeader& header)
{
    const int frequency = frequencyHz(header.versionId, header.samplingIndex);
    const int rate = bitRateKbps(header.versionId, header.bitRateIndex);
    if (frequency == 0 || rate == 0)
        return 0;
    // 1152 samples per MPEG-1 frame (144000 = 1152 / 8 x 1000), 576 per LSF frame.
    const int bytesPerKbps = header.versionId == 1 ? 144000 : 72000;
    return bytesPerKbps * rate / frequency + (header.paddingBit ? 1 : 0);
}

int reportedChannels(int channelMode)
{
    return channelMode == 0 || channelMode == 1 ? 2 : 1;
}

QString formatText(const MP3FrameHeader& header)
{
    const char* version = versionNames[header.versionId == 1 ? 1 : 0];
    const int layer = header.layer >= 1 && header.layer <= 3 ? 4 - header.layer : 3;
    return QString::asprintf("%s Layer %d", version, layer);
}

QString displayText(const MP3FrameHeader& header, bool isVbr, int bitRateKbps, int frequencyHz)
{
    const char* mode = channelModeNames[header.channelMode & 3];
    return QString::asprintf("%s\n%s\n%s%dkbps, %.1fkHz", formatText(header).toUtf8().constData(), mode,
        isVbr ? "(VBR) " : "", bitRateKbps, frequencyHz / 1000.0);
}

} // namespace mpegaudio
