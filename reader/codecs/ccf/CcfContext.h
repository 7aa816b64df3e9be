// The per-thread state of the CCF decoder: its error status and its one byte stream. Decoding
// functions reach it through ccf_context(); a thread decodes one picture at a time, and decodes
// on different threads do not meet.
#pragma once

#include <cstdint>

// CcfErrorStatus values. The status keeps the value of the first failure until it is cleared.
// The values are kept as they are: callers compare them and logs hold them.
enum CcfErrorStatus : int {
    kCcfStatusNone = 0,
    kCcfStatusFailure = 1,
    kCcfStatusNoMemory = 2,
    kCcfStatusBadVersion = 4,
    kCcfStatusTooLarge = 8, // the header's width x height exceeds kCcfMaxPixels
};

// The byte stream shared by the reading and the writing side. The position is unsigned and never
// wraps: a skip beyond the data leaves it at or past the end, where every read fails.
struct CcfStreamState {
    const std::uint8_t* readBuffer = nullptr;
    std::uint64_t readLength = 0;
    std::uint8_t* writeBuffer = nullptr;
    std::uint64_t writeCapacity = 0;
    std::uint64_t position = 0;
    int version = 100; // of the frame being read or written: 100 or above
};

struct CcfContext {
    int errorStatus = kCcfStatusNone;
    CcfStreamState stream;
};

CcfContext& ccf_context() noexcept;

int ccf_error_status() noexcept;
// Records a failure; a status already set is kept.
void ccf_set_error_status(int status) noexcept;
void ccf_clear_error_status() noexcept;
