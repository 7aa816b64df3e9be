// A long plain-text book made from the sample books: their paragraphs (Shift_JIS, markup kept)
// shuffled and joined, with some paragraphs run together into longer ones and a few lines of
// wrapped English text, until the book reaches the size asked for. Deterministic for a seed.
#pragma once

#include "reader/engine/text/ShiftJis.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace longbook {

struct Options {
    std::size_t targetBytes = 60 * 1024;
    bool bareLf = false; // line ends LF instead of CR LF
    std::size_t longestParagraph = 1500; // bytes; joined paragraphs stay below this
    std::uint32_t seed = 1;
    // Dense text fills every line: paragraphs always run together, no empty or English lines.
    bool dense = false;
};

inline std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The paragraphs of Shift_JIS text split at CR, LF or CR LF; empty lines are dropped.
inline std::vector<std::vector<std::uint8_t>> paragraphsOf(const std::vector<std::uint8_t>& text)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t c = text[i];
        const bool lead = isSjisLeadByte(c);
        if (lead && i + 1 < text.size()) {
            current.push_back(c);
            current.push_back(text[++i]);
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (!current.empty())
                out.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

// `sampleDir` holds the sample books (HOSHIZORA.TXT, KISSATEN.TXT, KOTOBA.TLK).
inline std::vector<std::uint8_t> make(const std::string& sampleDir, const Options& options)
{
    std::vector<std::vector<std::uint8_t>> pool;
    for (const char* name : { "HOSHIZORA.TXT", "KISSATEN.TXT", "KOTOBA.TLK" }) {
        const auto paragraphs = paragraphsOf(readAll(sampleDir + "/" + name));
        pool.insert(pool.end(), paragraphs.begin(), paragraphs.end());
    }
    const std::string english[] = {
        "The observatory stood alone on the hill, and every night the old man counted stars,",
        "wrote the numbers down in a thick book, and sent them far away by post.",
        "Nobody in the town knew why, yet nobody thought it strange.",
    };
    std::vector<std::uint8_t> book;
    if (pool.empty())
        return book;
    std::uint32_t state = options.seed * 2654435761u + 1;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const std::string lineEnd = options.bareLf ? "\n" : "\r\n";
    while (book.size() < options.targetBytes) {
        std::vector<std::uint8_t> paragraph = pool[next(static_cast<std::uint32_t>(pool.size()))];
        // Now and then run a few paragraphs together into one long paragraph.
        if (options.dense || next(4) == 0) {
            const std::uint32_t extra = options.dense ? 64 : 1 + next(4);
            for (std::uint32_t k = 0; k < extra; ++k) {
                const auto& more = pool[next(static_cast<std::uint32_t>(pool.size()))];
                if (paragraph.size() + more.size() > options.longestParagraph)
                    break;
                paragraph.insert(paragraph.end(), more.begin(), more.end());
            }
        }
        book.insert(book.end(), paragraph.begin(), paragraph.end());
        book.insert(book.end(), lineEnd.begin(), lineEnd.end());
        if (!options.dense && next(10) == 0) {
            for (const std::string& line : english) {
                book.insert(book.end(), line.begin(), line.end());
                book.insert(book.end(), lineEnd.begin(), lineEnd.end());
            }
        }
        if (!options.dense && next(6) == 0)
            book.insert(book.end(), lineEnd.begin(), lineEnd.end());
    }
    return book;
}

} // namespace longbook
