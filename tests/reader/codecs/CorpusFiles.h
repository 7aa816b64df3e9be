// The generated picture corpus as the codec tests read it: whole files, presence, and the stems
// of the files of a folder that end in a suffix.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> readCorpusFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool corpusFileExists(const std::string& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

// The names without the suffix, sorted.
inline std::vector<std::string> corpusStems(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > suffix.size()
                && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name.substr(0, name.size() - suffix.size()));
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
