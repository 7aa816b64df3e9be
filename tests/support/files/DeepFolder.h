// A folder with a path of an exact length, made of nested folders whose names stay under
// NAME_MAX, for tests of paths longer than fixed buffers (or than PATH_MAX, which no call can name
// whole). Each level is made and, at the end, removed relative to its parent's descriptor, so no
// call ever names the whole path. Header only, POSIX only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles {

class DeepFolder {
public:
    // Makes folders below the existing folder `base` until the path is `totalBytes` long; each
    // name is `fill` repeated, at most kNameBytes bytes. `path()` is empty when a level could not
    // be made (or `totalBytes` is not longer than `base` and one "/" and one byte).
    DeepFolder(const std::string& base, std::size_t totalBytes, char fill = 'd')
        : base_(base)
    {
        int parent = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string path = base;
        while (parent >= 0 && path.size() + 2 <= totalBytes) {
            std::size_t name = std::min(kNameBytes, totalBytes - path.size() - 1);
            // Leave room for a last level of one "/" and one byte at least.
            const std::size_t left = totalBytes - path.size() - 1 - name;
            if (left == 1)
                --name;
            const std::string component(name, fill);
            const int child = ::mkdirat(parent, component.c_str(), 0700) == 0
                ? ::openat(parent, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                : -1;
            ::close(parent);
            parent = child;
            if (first_.empty())
                first_ = component;
            path += "/" + component;
        }
        if (parent >= 0) {
            leaf_ = parent;
            if (path.size() == totalBytes)
                path_ = path;
        }
    }
    ~DeepFolder()
    {
        if (leaf_ >= 0)
            ::close(leaf_);
        if (first_.empty())
            return;
        const int base = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base >= 0) {
            removeTree(base, first_.c_str());
            ::close(base);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    const std::string& path() const { return path_; }
    // The deepest folder, open: files in it can be made and read with the *at calls.
    int descriptor() const { return leaf_; }

    static constexpr std::size_t kNameBytes = 200;

private:
    // Removes `name` in `parent`, a folder with everything below it.
    static void removeTree(int parent, const char* name)
    {
        const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            ::unlinkat(parent, name, 0);
            return;
        }
        if (DIR* listing = ::fdopendir(::dup(folder))) {
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(listing)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..")
                    names.push_back(entryName);
            }
            ::closedir(listing);
            for (const std::string& entryName : names)
                removeTree(folder, entryName.c_str());
        }
        ::close(folder);
        ::unlinkat(parent, name, AT_REMOVEDIR);
    }

    std::string base_;
    std::string first_;
    std::string path_;
    int leaf_ = -1;
};

} // namespace testfiles
