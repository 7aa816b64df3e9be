#include "platform/outputfile/TemporaryNames.h"

#include <cstring>
#include <random>

namespace platform {
namespace {

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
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
    return !onlyLower;
}

std::string freshTemporarySuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random { std::random_device {}() };
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string suffix(kTemporarySuffixChars, 'a');
    while (!isTemporarySuffix(suffix.c_str())) {
        for (char& c : suffix)
            c = alphabet[pick(random)];
    }
    return suffix;
}

} // namespace platform
