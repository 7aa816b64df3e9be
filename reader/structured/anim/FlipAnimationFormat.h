// Flip-animation entries of a book container: a header, a default delay, an optional sound and a
// list of frames, each an image entry shown for its own delay. Every field is read through a
// bounded cursor into owned strings, so a short or lying entry is refused rather than over-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RecordCursor;

inline constexpr std::uint16_t kFlipAnimationTag = 0x0420;
inline constexpr std::uint16_t kTimeRecordTag = 0x0011;

enum class FlipStatus { Ok, WrongTag, Truncated };

struct FlipFrame {
    std::string mimeType;
    std::string entryName;
    bool hasDelay = false;
    std::int64_t delayMs = 0;
};

struct FlipAnimation {
    std::int64_t defaultDelayMs = 0;
    bool hasSound = false;
    std::string soundMimeType;
    std::string soundEntry;
    std::vector<FlipFrame> frames;
};

// A time record at the cursor: its flags byte in `*flags` and its value in `*milliseconds`; the
// cursor ends after the record. The status tells a wrong tag and a short record apart from any
// flags value.
FlipStatus readTimeRecord(RecordCursor& cursor, std::uint8_t* flags, std::int64_t* milliseconds);
// A whole flip-animation entry.
FlipStatus parseFlipAnimation(const std::uint8_t* data, std::size_t size, FlipAnimation* out);
// "image/png" 1, "image/jpeg" 2, "image/x-ccf" 3, else 0.
int frameImageType(const std::string& mimeType);
