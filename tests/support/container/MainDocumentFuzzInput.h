// The input of the main-document fuzz target: the entries a main document is read from, in a
// fixed order of names, joined by a marker line. The seed generator joins the entries a writer
// plan produced; the fuzz target splits its input the same way (missing entries stay absent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline const std::vector<std::string>& mainDocumentFuzzEntryNames()
{
    static const std::vector<std::string> names { "main.bvf", "content.dat", "pages.dat", "refs.dat",
        "segments.dat" };
    return names;
}

inline const std::string& mainDocumentFuzzMarker()
{
    static const std::string marker = "\n@entry@\n";
    return marker;
}

inline std::string joinMainDocumentFuzzInput(const std::map<std::string, std::vector<std::uint8_t>>& entries)
{
    std::string out;
    const std::vector<std::string>& names = mainDocumentFuzzEntryNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += mainDocumentFuzzMarker();
        const auto it = entries.find(names[i]);
        if (it != entries.end())
            out.append(it->second.begin(), it->second.end());
    }
    return out;
}

inline std::map<std::string, std::vector<std::uint8_t>> splitMainDocumentFuzzInput(
    const std::uint8_t* data, std::size_t size)
{
    std::map<std::string, std::vector<std::uint8_t>> entries;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& marker = mainDocumentFuzzMarker();
    std::size_t start = 0;
    for (const std::string& name : mainDocumentFuzzEntryNames()) {
        if (start > input.size())
            break;
        std::size_t end = input.find(marker, start);
        if (end == std::string::npos)
            end = input.size();
        entries[name] = std::vector<std::uint8_t>(input.begin() + long(start), input.begin() + long(end));
        start = end + marker.size();
    }
    return entries;
}
