// The generated picture corpus as the codec tests read it: made once per test process by
// `ccfgen --all`, whole files, presence, and the stems of the files of a folder that end in a
// suffix.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// The folder `ccfgen --all` (LUMEN_CCFGEN) wrote the corpus into, made on first use and removed
// when the process ends; empty when it could not be made.
inline const std::string& generatedCorpusFolder()
{
    struct Folder {
        std::string path;
        ~Folder()
        {
            if (!path.empty())
                std::system(("rm -rf '" + path + "'").c_str());
        }
    };
    static const Folder folder = [] {
        Folder made;
        char name[] = "/tmp/ccf-corpus-XXXXXX";
        if (const char* created = ::mkdtemp(name)) {
            made.path = created;
            const std::string command = std::string(LUMEN_CCFGEN) + " --all " + made.path;
            if (std::system(command.c_str()) != 0) {
                std::system(("rm -rf '" + made.path + "'").c_str());
                made.path.clear();
            }
        }
        return made;
    }();
    return folder.path;
}
