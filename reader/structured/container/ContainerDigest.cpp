// SHA-1 comes from libcrypto's EVP interface, which uses the processor's SHA instructions where
// it has them: verifying a book reads every byte of it, and the digest is most of that time.
#include "reader/structured/container/ContainerDigest.h"

#include <array>
#include <cstring>

#include <openssl/evp.h>

namespace {

std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}

std::uint8_t reverseBits(std::uint8_t b)
{
    b = static_cast<std::uint8_t>(((b & 0xF0u) >> 4) | ((b & 0x0Fu) << 4));
    b = static_cast<std::uint8_t>(((b & 0xCCu) >> 2) | ((b & 0x33u) << 2));
    b = static_cast<std::uint8_t>(((b & 0xAAu) >> 1) | ((b & 0x55u) << 1));
    return b;
}

} // namespace

bool operator==(const DigestField& a, const DigestField& b)
{
    return a.kind == b.kind && std::memcmp(a.bytes, b.bytes, kDigestBytes) == 0;
}

// The reflected table CRC fed with each byte bit-reversed is the unreflected CRC with its register
// bit-reversed, which is the word the container stores.
std::uint32_t containerCrc(const std::uint8_t* data, std::size_t size, std::uint32_t crc)
{
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ reverseBits(data[i])) & 0xFFu] ^ (crc >> 8);
    return crc;
}

// A context that could not be made or started computes nothing: its result is 20 zero bytes,
// which no stored digest is expected to match, so the entry fails instead of passing unchecked.
struct DigestAccumulator::Sha1State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool isUsable = context != nullptr && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1;

    Sha1State() = default;
    ~Sha1State() { EVP_MD_CTX_free(context); }
    Sha1State(const Sha1State&) = delete;
    Sha1State& operator=(const Sha1State&) = delete;
};

DigestAccumulator::DigestAccumulator(std::uint8_t kind)
    : kind_(kind)
{
    if (kind_ == kDigestSha1)
        sha1_ = std::make_unique<Sha1State>();
}

DigestAccumulator::~DigestAccumulator() = default;

void DigestAccumulator::add(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    if (kind_ == kDigestSha1)
        sha1_->isUsable = sha1_->isUsable && EVP_DigestUpdate(sha1_->context, data, size) == 1;
    else if (kind_ == kDigestCrc)
        crc_ = containerCrc(data, size, crc_);
}

DigestField DigestAccumulator::result() const
{
    DigestField field;
    field.kind = kind_;
    if (kind_ == kDigestSha1 && sha1_->isUsable) {
        // Finished on a copy, so that more may still be added and the result taken again.
        EVP_MD_CTX* copy = EVP_MD_CTX_new();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (copy != nullptr && EVP_MD_CTX_copy_ex(copy, sha1_->context) == 1
            && EVP_DigestFinal_ex(copy, digest, &length) == 1 && length == kDigestBytes)
            std::memcpy(field.bytes, digest, kDigestBytes);
        EVP_MD_CTX_free(copy);
    } else if (kind_ == kDigestCrc) {
        field.bytes[0] = static_cast<std::uint8_t>(crc_ >> 24);
        field.bytes[1] = static_cast<std::uint8_t>(crc_ >> 16);
        field.bytes[2] = static_cast<std::uint8_t>(crc_ >> 8);
        field.bytes[3] = static_cast<std::uint8_t>(crc_);
    }
    return field;
}

DigestField computeDigest(std::uint8_t kind, const std::uint8_t* data, std::size_t size)
{
    DigestAccumulator digest(kind);
    digest.add(data, size);
    return digest.result();
}

DigestField computeEntryDigest(std::uint8_t kind, const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t zeros[2] = { 0, 0 };
    DigestAccumulator digest(kind);
    digest.add(zeros, 2);
    digest.add(data, size);
    return digest.result();
}

bool entryDigestMatches(const DigestField& stored, const DigestField& computed)
{
    if (stored.kind != computed.kind)
        return false;
    const std::size_t compared = stored.kind == kDigestCrc ? 4 : kDigestBytes;
    return std::memcmp(stored.bytes, computed.bytes, compared) == 0;
}

std::uint8_t bvfNameHash(const char* name, std::size_t length)
{
    if (name == nullptr)
        return 0;
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = h * 7u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(name[i])));
    return static_cast<std::uint8_t>(h & 0xFFu);
}
