// An MQ arithmetic encoder after the standard's encoder procedures (INITENC, CODEMPS, CODELPS,
// RENORME, BYTEOUT, FLUSH), written from the encoder's side and kept apart from the decoder it
// tests; an outside decoder checks its output.
#pragma once

#include <cstdint>
#include <vector>

namespace testjbig2 {

class MqTestEncoder {
public:
    MqTestEncoder();
    void encode(std::uint32_t context, int bit);
    // Ends the code with the closing marker; the coded bytes.
    std::vector<std::uint8_t> finish();

private:
    void renormalise();
    void byteOut();

    std::uint32_t a_ = 0x8000;
    std::uint32_t c_ = 0;
    int ct_ = 12;
    std::vector<std::uint8_t> out_; // out_.back() is the byte B the carry may still reach
    std::vector<std::uint8_t> index_; // per context: probability state 0..46
    std::vector<std::uint8_t> mps_;
};

} // namespace testjbig2
