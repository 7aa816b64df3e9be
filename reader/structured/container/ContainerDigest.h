// The digests of a book container: the 21-byte digest field (kind and 20 bytes) that guards every
// block and entry, the container CRC, SHA-1, and the 8-bit name hash the directory sorts names by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

enum : std::uint8_t { kDigestSha1 = 0, kDigestCrc = 1 };
constexpr std::size_t kDigestBytes = 20;
constexpr std::size_t kDigestFieldBytes = 21;

struct DigestField {
    std::uint8_t kind = kDigestSha1;
    std::uint8_t bytes[kDigestBytes] = {};
};

bool operator==(const DigestField& a, const DigestField& b);
inline bool operator!=(const DigestField& a, const DigestField& b)
{
    return !(a == b);
}

// The register of the container CRC after the bytes (initial value 0xFFFFFFFF, no final XOR), as
// the 32-bit word whose big-endian bytes are stored: "abc" gives 0x3122CED9, no bytes 0xFFFFFFFF.
std::uint32_t containerCrc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu);

// A digest computed piece by piece. Kinds other than SHA-1 and the CRC compute nothing: the
// result is 20 zero bytes with the kind.
class DigestAccumulator {
public:
    explicit DigestAccumulator(std::uint8_t kind);
    ~DigestAccumulator();
    DigestAccumulator(const DigestAccumulator&) = delete;
    DigestAccumulator& operator=(const DigestAccumulator&) = delete;

    void add(const std::uint8_t* data, std::size_t size);
    DigestField result() const;

private:
    struct Sha1State;
    std::uint8_t kind_;
    std::uint32_t crc_ = 0xFFFFFFFFu;
    std::unique_ptr<Sha1State> sha1_;
};

DigestField computeDigest(std::uint8_t kind, const std::uint8_t* data, std::size_t size);

// An entry's digest covers two zero bytes and then its data.
DigestField computeEntryDigest(std::uint8_t kind, const std::uint8_t* data, std::size_t size);

// Compares an entry's stored digest with a computed one: SHA-1 on all 20 bytes, the CRC on its
// first four.
bool entryDigestMatches(const DigestField& stored, const DigestField& computed);

// h = h * 7 + c over the name's bytes taken as signed 8-bit values; the low 8 bits. "ab" gives 9.
std::uint8_t bvfNameHash(const char* name, std::size_t length);
