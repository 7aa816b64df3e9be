// Random well-formed book text in the structured-book vocabulary (long and short names and an
// unknown element), with attributes, Japanese and ASCII text, the five entities, blanks, tabs,
// line breaks of every kind and comments. UTF-8; the caller re-encodes for Shift_JIS (every
// character used has a Shift_JIS form, except the four-byte ones left out with `forShiftJis`).
// Text between two pieces of markup or line breaks stays far below the reader's 255-unit runs.
#pragma once

#include <cstdint>
#include <random>
#include <string>

class RandomBookText {
public:
    explicit RandomBookText(std::uint32_t seed)
        : random_(seed)
    {
    }

    // One document: a declaration naming `encodingName`, then one root element.
    std::string document(bool forShiftJis, const char* encodingName, int maxDepth = 6)
    {
        forShiftJis_ = forShiftJis;
        maxDepth_ = maxDepth;
        std::string out = std::string("<?xml version=\"1.0\" encoding=\"") + encodingName + "\"?>\n";
        element(out, 0);
        return out + "\n";
    }

    // Body text of about `bytes` bytes: one root holding paragraphs of the same mix.
    std::string body(bool forShiftJis, const char* encodingName, std::size_t bytes)
    {
        forShiftJis_ = forShiftJis;
        maxDepth_ = 3;
        std::string out
            = std::string("<?xml version=\"1.0\" encoding=\"") + encodingName + "\"?>\n<text_body>";
        while (out.size() < bytes)
            element(out, 1);
        return out + "</text_body>\n";
    }

private:
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

    template <typename T, std::size_t N> const T& pick(const T (&items)[N])
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

    std::string textChunk()
    {
        static const char* const pieces[] = { "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", // あいう
            "\xE6\xBC\xA2\xE5\xAD\x97", // 漢字
            "\xE3\x82\xAB\xE3\x83\x8A", // カナ
            "\xEF\xBD\xB1\xEF\xBD\xB2", // ｱｲ
            "\xE3\x80\x81\xE3\x80\x82", // 、。
            "\xEF\xBC\x81\xEF\xBC\x9F", // ！？
            "abc", "Z", "12", " ", "  ", "\t", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", ">", "'", "\"" };
        std::string out;
        const int count = 1 + below(8);
        for (int i = 0; i < count; ++i)
            out += forShiftJis_ || below(10) != 0 ? pick(pieces) : "\xF0\x9F\x98\x80"; // 😀
        return out;
    }

    std::string attributeValue()
    {
        static const char* const pieces[] = { "1", "x", "abc", " ", ">", "\xE9\xAB\x99", // 髙
            "\xE3\x81\x82", "OBJ001" };
        std::string out;
        const int count = below(4);
        for (int i = 0; i < count; ++i)
            out += pick(pieces);
        return out;
    }

    void element(std::string& out, int depth)
    {
        static const char* const names[] = { "text_data", "text_body", "p", "br", "yoko", "object", "char_id",
            "font", "ruby", "rbase", "rtop", "external_char", "hr", "telop", "kinsoku", "page_break", "s",
            "t", "p", "b", "y", "o", "c", "f", "r", "z", "a", "e", "zz" };
        static const char* const attributeNames[] = { "size", "id", "alt", "a", "c", "class", "char_id" };
        static const char* const breaks[] = { "\n", "\r\n", "\r" };
        static const char* const blanks[] = { " ", "\t", "  \t" };
        const std::string name = pick(names);
        std::string tag = "<" + name;
        const int attributes = below(3);
        for (int i = 0; i < attributes; ++i) {
            // Distinct names: a repeated attribute is not well-formed.
            tag += std::string(below(2) ? "\n " : " ") + pick(attributeNames) + std::to_string(i) + "="
                + (below(2) ? "\"" + attributeValue() + "\"" : "'" + attributeValue() + "'");
        }
        if (below(4) == 0) {
            out += tag + "/>";
            return;
        }
        out += tag + ">";
        const int items = below(7);
        bool afterText = false;
        for (int i = 0; i < items; ++i) {
            const int kind = below(10);
            if (kind < 4 && depth < maxDepth_) {
                element(out, depth + 1);
                afterText = false;
            } else if (kind < 7) {
                if (afterText)
                    out += pick(breaks);
                if (kind == 6)
                    out += pick(blanks);
                out += textChunk();
                afterText = true;
            } else if (kind < 9) {
                out += pick(breaks);
                afterText = false;
            } else {
                out += "<!-- a <note> -->";
                afterText = false;
            }
        }
        out += "</" + name + ">";
    }

    std::mt19937 random_;
    bool forShiftJis_ = false;
    int maxDepth_ = 6;
};
