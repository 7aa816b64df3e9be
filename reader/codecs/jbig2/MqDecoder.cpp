// Start and byte input of the MQ decoder.
#include "reader/codecs/jbig2/MqDecoder.h"

void mq_decoder_init(MqDecoder* decoder) noexcept
{
    decoder->marker = false;
    decoder->B = bitreader_next_byte(decoder->reader);
    decoder->C = static_cast<std::uint32_t>(decoder->B ^ 0xFF) << 16;
    mq_byte_in(decoder);
    decoder->A = 0x8000;
    decoder->C <<= 7;
    decoder->CT -= 7;
}

void mq_byte_in(MqDecoder* decoder) noexcept
{
    if (decoder->marker) {
        decoder->CT = 8;
        return;
    }
    if (decoder->B != 0xFF) {
        decoder->B = bitreader_next_byte(decoder->reader);
        decoder->C += kMqByteInPlain[decoder->B];
        decoder->CT = 8;
        return;
    }
    decoder->B = bitreader_next_byte(decoder->reader);
    if (decoder->B > 0x8F) {
        // A marker, or the 0xFF fill past the end: no byte is read any more.
        decoder->marker = true;
        decoder->CT = 8;
        return;
    }
    decoder->C += kMqByteInAfterFF[decoder->B];
    decoder->CT = 7;
}
