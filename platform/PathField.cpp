/*
 * Checks a path against a field's size before writing a byte of it.
 */
#include "platform/PathField.h"

#include <cstring>

namespace platform {

bool pathFitsField(std::string_view path, std::size_t fieldBytes)
{
    // Strictly less: an 8-byte field holds at most 7 path bytes.
    return path.size() < fieldBytes && path.find('\0') == std::string_view::npos;
}

bool copyPathToField(char* field, std::size_t fieldBytes, std::string_view path)
{
    if (!field || !pathFitsField(path, fieldBytes))
        return false;
    std::memcpy(field, path.data(), path.size());
    std::memset(field + path.size(), 0, fieldBytes - path.size());
    return true;
}

} // namespace platform
