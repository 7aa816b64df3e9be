// Paths kept in fixed-size fields of a record (a settings file, a list file): a path goes in
// whole, with its terminating NUL, or not at all. A path cut to fit names another file, which a
// later read would open and a later write would replace. Any thread; no state.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// True when a path of these bytes can be kept in a field of `fieldBytes` bytes and read back
// unchanged: it leaves room for the terminating NUL and holds no NUL of its own (a reader would
// end it there).
bool pathFitsField(std::string_view path, std::size_t fieldBytes);

// Copies the path into the field and clears the bytes after it; false, with the field as it was,
// when the path does not fit (pathFitsField).
bool copyPathToField(char* field, std::size_t fieldBytes, std::string_view path);

template <std::size_t N> bool copyPathToField(char (&field)[N], std::string_view path)
{
    return copyPathToField(field, N, path);
}

} // namespace platform
