/*
 * Makes random names for temporaries and recognises such names again. Both sides share one rule,
 * isTemporarySuffix(): freshTemporarySuffix() draws until it holds, and the two stem functions
 * test a name's end with it. freshTemporaryPath() chooses the plain or the hidden form by the
 * length of the target's name. The only state is one random generator per thread, so calls need no
 * lock and no order.
 */
#include "platform/outputfile/TemporaryNames.h"

#include <cstring>
#include <random>

namespace platform {
namespace {

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether `name` ends in ".XXXXXX" of the form above after at least `stemBytes` bytes.
bool endsInSuffix(const std::string& name, std::size_t stemBytes)
{
    // This also keeps the subtraction below from wrapping: with a stem of 1 byte, 8 bytes are the
    // least.
    if (name.size() < stemBytes + 1 + kTemporarySuffixChars)
        return false;
    const std::size_t dot = name.size() - kTemporarySuffixChars - 1;
    return name[dot] == '.' && isTemporarySuffix(name.c_str() + dot + 1);
}

} // namespace

bool isTemporarySuffix(const char* suffix)
{
    if (!suffix || std::strlen(suffix) != kTemporarySuffixChars)
        return false;
    bool onlyLower = true;
    for (std::size_t i = 0; i < kTemporarySuffixChars; ++i) {
        const char c = suffix[i];
        if (!((c >= 'A' && c <= 'Z') || isLower(c) || (c >= '0' && c <= '9')))
            return false;
        onlyLower = onlyLower && isLower(c);
    }
    // One capital or digit is enough: "backup" is refused, "backuP" and "123456" pass.
    return !onlyLower;
}

std::string freshTemporarySuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random { std::random_device {}() };
    // sizeof counts the terminator: 63 - 2 = 61, the index of the last of 62 characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    // "aaaaaa" breaks the rule, so the loop draws at least once.
    std::string suffix(kTemporarySuffixChars, 'a');
    while (!isTemporarySuffix(suffix.c_str())) {
        for (char& c : suffix)
            c = alphabet[pick(random)];
    }
    return suffix;
}

std::string freshTemporaryPath(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t nameBytes = target.size() - nameStart;
    // A name too long for any entry stays whole: its temporary fails at once, as the target would.
    if (nameBytes + 1 + kTemporarySuffixChars <= kMaxEntryNameBytes || nameBytes > kMaxEntryNameBytes)
        return target + "." + freshTemporarySuffix();
    // target[nameStart + cut] is the first byte left out. While it continues a UTF-8 sequence the
    // cut moves back, from 247 to 244 at the lowest.
    std::size_t cut = kCutStemBytes;
    while (cut > kShortestCutStemBytes && isUtf8Continuation(target[nameStart + cut]))
        --cut;
    return target.substr(0, nameStart) + "." + target.substr(nameStart, cut) + "." + freshTemporarySuffix();
}

std::string temporaryStem(const std::string& name)
{
    // "a.txt.Ab12cd" gives "a.txt". A hidden name passes too, its leading dot kept.
    if (!endsInSuffix(name, 1))
        return std::string();
    return name.substr(0, name.size() - kTemporarySuffixChars - 1);
}

std::string cutTemporaryStem(const std::string& name)
{
    // Two dots and the suffix make 8 bytes, so names of 252 to 255 bytes qualify.
    const std::size_t fixedBytes = 2 + kTemporarySuffixChars;
    if (name.empty() || name[0] != '.' || name.size() < fixedBytes + kShortestCutStemBytes
        || name.size() > fixedBytes + kCutStemBytes || !endsInSuffix(name, 1 + kShortestCutStemBytes))
        return std::string();
    return name.substr(1, name.size() - fixedBytes);
}

} // namespace platform
