// The results of the book container reader: a non-negative value on success, one of these on
// failure. The reader never reports to the user; its callers turn these into messages.
#pragma once

enum BvfStatus : int {
    kBvfOk = 0,
    kBvfOpenFailed = -1, // also: no entry has that name
    kBvfNotOpen = -2,
    kBvfCloseFailed = -3,
    kBvfReadError = -4, // read, seek or format error; digest mismatch of an entry or volume list
    kBvfNoMemory = -17,
    kBvfBadArgument = -18,
    kBvfUnsupported = -20,
    kBvfInconsistent = -127,
};
