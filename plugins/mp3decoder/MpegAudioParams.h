// What the stream reports about a Layer III frame header: sampling frequency, bit rate, channel
// count and the format texts shown by the player.
#pragma once

#include <QString>

struct MP3FrameHeader;

namespace mpegaudio {

// Hz by version id (0 MPEG-2 LSF, 1 MPEG-1) and sampling index 0..2; 0 for anything else.
int frequencyHz(int versionId, int samplingIndex);
// Layer III kbit/s by version id and bit-rate index 0..14; 0 for free format and anything else.
int bitRateKbps(int versionId, int bitRateIndex);
// Bytes of one Layer III frame with this header; 0 when the header has no usable rate.
int frameLengthBytes(const MP3FrameHeader& header);
// Channels as reported: 2 for stereo and joint stereo, 1 for dual channel and mono.
int reportedChannels(int channelMode);

// "MPEG-1 Layer 3" and the like.
QString formatText(const MP3FrameHeader& header);
// Three lines: the format text, the channel-mode name, "[(VBR) ]<kbps>kbps, <kHz>kHz".
QString displayText(const MP3FrameHeader& header, bool isVbr, int bitRateKbps, int frequencyHz);

} // namespace mpegaudio
