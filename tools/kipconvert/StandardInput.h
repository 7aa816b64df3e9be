// A picture read from standard input ("-"): a pipe or a file redirected in is read to its end,
// never past the largest picture; a terminal, a device or a folder is refused unread, as a named
// input would be (a terminal would wait for typing, /dev/zero never ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads standard input whole into `bytes`: true, or false with `error` saying why ("standard
// input is a terminal, not a picture", "standard input holds more than ... bytes").
bool readStandardInput(std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes, std::string& error);
