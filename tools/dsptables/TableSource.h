// One generated source file of the signal library: where it lives under the source tree and the
// writer that produces its text.
#pragma once

#include <string>

namespace dsptables {

struct TableSource {
    const char* path; // relative to the source root
    std::string (*write)();
};

std::string writeFftTables();

} // namespace dsptables
