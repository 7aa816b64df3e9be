// Runs an outside program, found on the search path, with an argument vector: no shell sees the
// arguments, so a file name is one argument whatever characters it holds.
#pragma once

#include <string>
#include <vector>

// True when the program (arguments[0]) started and exited with status 0. It inherits the standard
// streams; standard output is flushed first so that its bytes follow what was written before.
bool kp_runProgram(const std::vector<std::string>& arguments) noexcept;
