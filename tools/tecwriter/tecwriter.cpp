// tecwriter: rasterises an outline font (the Debian IPA fonts) into TEC bitmap font files, one per
// pixel size, covering the one-byte codes (ASCII 0x20-0x7E, half-width katakana 0xA1-0xDF) and every
// two-byte Shift_JIS code of JIS X 0208 and NEC row 13. It can also write deliberately broken files
// for tests, and dump the bitmap it rasterised for one code, which the reader's tests compare with
// what the font library extracts from the written file.
//
// TEC layout written here (little-endian): @0 0xFF, @1 0, @2 0x1E, @3 1, @4 1, @5..15 0xFF, @16 3,
// @17 u8 glyph size, @18..19 0xFF, @20 u32 font id, @24 u32 0, @28 char[36] Shift_JIS name,
// @64 ranges (u16 first, u16 last, u32 data offset from 64), one entry with first 0xFFFF ending the
// table, then the glyph data. A glyph is `width` columns of `size` bits (top row first), MSB first,
// packed without gaps. Two-byte ranges never straddle the second byte 0x7F, so every glyph of a range
// has the same width.
//
// Monochrome rendering through FreeType, so the output depends only on the font file and the
// FreeType version. Characters map to Unicode through glibc's CP932 converter. Each font file is
// replaced only by a whole one, and never by the outline font read (platform/outputfile).
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/args/CommandLine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kDefaultFont[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr char kDefaultName[] = "ビットマップゴシック"; // UTF-8; written as Shift_JIS

struct Options {
    std::string fontPath = kDefaultFont;
    std::vector<int> sizes;
    std::string outDir = ".";
    std::string output; // one file; only with one size
    std::string prefix = "IPAG";
    std::string name = kDefaultName;
    std::uint32_t fontId = 1;
    std::string set = "full"; // full | small | ascii
    std::string breakMode; // "" | header | truncate
    long dumpCode = -1; // Shift_JIS value (0x8140) or a one-byte code
};

struct Range {
    std::uint16_t first = 0; // lead * 256 + second, or the one-byte code
    std::uint16_t last = 0;
    bool fullWidth = true;
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "tecwriter: %s\n", message.c_str());
    std::exit(1);
}

const toolargs::Usage kUsage { "tecwriter",
    "usage: tecwriter [--font FILE.ttf] --sizes 12,16,20,24 [--out-dir DIR | --output FILE.TEC]\n"
    "                 [--prefix IPAG] [--name NAME] [--id N] [--set full|small|ascii]\n"
    "                 [--break header|truncate]\n"
    "       tecwriter [--font FILE.ttf] --sizes N --dump CODE   (print the glyph as # and .)\n",
    "Rasterises the outline font into TEC bitmap fonts, one file PREFIX<size>.TEC a size in the\n"
    "folder DIR (default: the working folder), or one size into FILE.TEC. --set chooses the codes\n"
    "covered, --break writes a deliberately broken file, --dump prints one code's glyph instead.\n"
    "Exit status: 0 done, 1 the font could not be read or a file not written, 2 bad arguments.\n" };

[[noreturn]] void usage()
{
    std::exit(toolargs::refuse(kUsage));
}

// Converts with iconv; empty when any byte fails.
std::string convert(const char* to, const char* from, const std::string& text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        fail(std::string("no converter from ") + from + " to " + to);
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

// The Unicode character of a Shift_JIS value, 0 when CP932 has none. One converter serves every
// call; a failed conversion leaves it in its initial state.
std::uint32_t unicodeOf(std::uint16_t sjis)
{
    static iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        fail("no CP932 converter");
    char bytes[2];
    std::size_t inLeft = 0;
    if (sjis < 0x100)
        bytes[inLeft++] = static_cast<char>(sjis);
    else {
        bytes[inLeft++] = static_cast<char>(sjis >> 8);
        bytes[inLeft++] = static_cast<char>(sjis & 0xFF);
    }
    unsigned char utf32[8] = {};
    char* in = bytes;
    char* out = reinterpret_cast<char*>(utf32);
    std::size_t outLeft = sizeof utf32;
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof utf32 - outLeft != 4)
        return 0;
    return utf32[0] | (utf32[1] << 8) | (utf32[2] << 16) | (static_cast<std::uint32_t>(utf32[3]) << 24);
}

// Ranges of the chosen set: one-byte codes, then for each lead byte of JIS X 0208 and NEC row 13 the
// defined codes below and above 0x7F, trimmed to the first and last defined code.
std::vector<Range> codeRanges(const std::string& set)
{
    std::vector<Range> ranges = { { 0x20, 0x7E, false } };
    if (set == "ascii")
        return ranges;
    ranges.push_back({ 0xA1, 0xDF, false });
    std::vector<int> leads;
    for (int lead = 0x81; lead <= 0x9F; ++lead)
        leads.push_back(lead);
    for (int lead = 0xE0; lead <= 0xEA; ++lead)
        leads.push_back(lead);
    if (set == "small")
        leads = { 0x81, 0x82 };
    for (int lead : leads) {
        for (auto [low, high] : { std::pair<int, int> { 0x40, 0x7E }, std::pair<int, int> { 0x80, 0xFC } }) {
            int first = -1;
            int last = -1;
            for (int second = low; second <= high; ++second) {
                if (unicodeOf(static_cast<std::uint16_t>(lead << 8 | second)) != 0) {
                    if (first < 0)
                        first = second;
                    last = second;
                }
            }
            if (first >= 0)
                ranges.push_back({ static_cast<std::uint16_t>(lead << 8 | first),
                    static_cast<std::uint16_t>(lead << 8 | last), true });
        }
    }
    return ranges;
}

// FreeType's texts of its error codes, from its own error list (this FreeType is built without
// FT_Error_String's table).
struct FreeTypeErrorText {
    int code;
    const char* text;
};
// clang-format off
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) { e, s },
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST { 0, nullptr } }
const FreeTypeErrorText kFreeTypeErrorTexts[] =
#include FT_ERRORS_H
;
// clang-format on

const char* freeTypeErrorText(FT_Error error)
{
    for (const FreeTypeErrorText& entry : kFreeTypeErrorTexts)
        if (entry.text && entry.code == error)
            return entry.text;
    return "unknown error";
}

// Why FreeType took no face from the file, for the message after its name.
std::string faceErrorText(FT_Error error)
{
    if (error == FT_Err_Unknown_File_Format)
        return "not a font file of a format FreeType reads";
    return std::string("FreeType cannot read it: ") + freeTypeErrorText(error);
}

// FreeType reads the font through the descriptor the input check opened, never by the name again
// (what the name points at may change in between).
unsigned long readFontBytes(
    FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    // A count of 0 is a seek: 0 when the place is within the file.
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

class Rasteriser {
public:
    // A FIFO, a device or a folder is refused by its kind, before anything opens it, and an empty
    // file as none; the message names the font and the cause.
    explicit Rasteriser(const std::string& path)
        : input_(path.c_str(), { UINT64_MAX, false, "a font file" })
    {
        if (!input_.isOpen())
            fail("cannot open font " + input_.message());
        if (FT_Init_FreeType(&library_) != 0)
            fail("FreeType did not start");
        stream_.base = nullptr;
        stream_.size = static_cast<unsigned long>(input_.size());
        stream_.pos = 0;
        stream_.descriptor.value = input_.descriptor();
        stream_.read = readFontBytes;
        stream_.close = nullptr;
        FT_Open_Args arguments = {};
        arguments.flags = FT_OPEN_STREAM;
        arguments.stream = &stream_;
        if (const FT_Error error = FT_Open_Face(library_, &arguments, 0, &face_); error != 0)
            fail("cannot open font " + path + ": " + faceErrorText(error));
    }
    ~Rasteriser()
    {
        if (face_)
            FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    void setSize(int pixels)
    {
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) != 0)
            fail("cannot set size " + std::to_string(pixels));
        size_ = pixels;
        // Baseline so that the em box (ascender to descender) fills the cell height.
        const double ascent = face_->ascender;
        const double descent = -static_cast<double>(face_->descender);
        baseline_ = static_cast<int>(pixels * ascent / (ascent + descent) + 0.5);
    }

    // The glyph as rows of `width` pixels, `size` rows; blank when the font lacks the character.
    std::vector<std::uint8_t> render(std::uint32_t unicode, int width)
    {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * size_, 0);
        const FT_UInt index = unicode ? FT_Get_Char_Index(face_, unicode) : 0;
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            return pixels;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = baseline_ - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= size_)
                continue;
            const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = slot->bitmap_left + static_cast<int>(column);
                if (x < 0 || x >= width)
                    continue;
                bool on = false;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    on = line[column >> 3] & (0x80 >> (column & 7));
                else
                    on = line[column] >= 128;
                if (on)
                    pixels[static_cast<std::size_t>(y) * width + x] = 1;
            }
        }
        return pixels;
    }

private:
    platform::InputFile input_;
    FT_StreamRec stream_ = {};
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int size_ = 0;
    int baseline_ = 0;
};

// Columns of `size` bits, MSB first, no padding between columns.
void packGlyph(const std::vector<std::uint8_t>& pixels, int width, int size, std::vector<std::uint8_t>* out)
{
    const std::size_t start = out->size();
    out->resize(start + (static_cast<std::size_t>(width) * size + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < size; ++y)
            if (pixels[static_cast<std::size_t>(y) * width + x]) {
                const int bit = x * size + y;
                (*out)[start + (bit >> 3)] |= static_cast<std::uint8_t>(0x80 >> (bit & 7));
            }
}

void putLe16(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t value)
{
    (*out)[at] = static_cast<std::uint8_t>(value);
    (*out)[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putLe32(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t value)
{
    putLe16(out, at, value & 0xFFFF);
    putLe16(out, at + 2, value >> 16);
}

std::vector<std::uint8_t> buildFont(Rasteriser* rasteriser, int size, const Options& options)
{
    const std::vector<Range> ranges = codeRanges(options.set);
    const std::string sjisName = convert("CP932", "UTF-8", options.name);
    if (sjisName.empty() && !options.name.empty())
        fail("the name has no Shift_JIS form");

    std::vector<std::uint8_t> file(64, 0);
    file[0] = 0xFF;
    file[2] = 0x1E;
    file[3] = 1;
    file[4] = 1;
    for (int i = 5; i <= 15; ++i)
        file[i] = 0xFF;
    file[16] = options.breakMode == "header" ? 2 : 3;
    file[17] = static_cast<std::uint8_t>(size);
    file[18] = file[19] = 0xFF;
    putLe32(&file, 20, options.fontId);
    std::memcpy(file.data() + 28, sjisName.data(), std::min<std::size_t>(sjisName.size(), 35));

    const std::size_t tableBytes = (ranges.size() + 1) * 8;
    file.resize(64 + tableBytes, 0);
    std::vector<std::uint8_t> glyphs;
    rasteriser->setSize(size);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& range = ranges[i];
        const std::size_t entry = 64 + i * 8;
        putLe16(&file, entry, range.first);
        putLe16(&file, entry + 2, range.last);
        putLe32(&file, entry + 4, static_cast<std::uint32_t>(tableBytes + glyphs.size()));
        const int width = range.fullWidth ? size : size / 2;
        for (std::uint32_t code = range.first; code <= range.last; ++code)
            packGlyph(
                rasteriser->render(unicodeOf(static_cast<std::uint16_t>(code)), width), width, size, &glyphs);
    }
    putLe16(&file, 64 + ranges.size() * 8, 0xFFFF);
    putLe16(&file, 64 + ranges.size() * 8 + 2, 0xFFFF);
    putLe32(&file, 64 + ranges.size() * 8 + 4, 0xFFFFFFFF);
    file.insert(file.end(), glyphs.begin(), glyphs.end());
    if (options.breakMode == "truncate") // the last range now runs past the end of the file
        file.resize(file.size() - glyphs.size() / 4);
    return file;
}

// A reader never sees half a font.
void writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string message;
    if (!platform::writeWholeFile(path.c_str(), bytes.data(), bytes.size(), &message))
        fail(message);
}

std::vector<int> parseSizes(const std::string& text)
{
    std::vector<int> sizes;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const int size = std::atoi(item.c_str());
        if (size < 2 || size > 48)
            fail("size out of range: " + item);
        sizes.push_back(size);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return sizes;
}

Options parseArguments(int argc, char** argv)
{
    toolargs::CommandLine arguments(kUsage,
        { { "--font", "a value" }, { "--sizes", "a value" }, { "--out-dir", "a value" },
            { "--output", "a value" }, { "--prefix", "a value" }, { "--name", "a value" },
            { "--id", "a value" }, { "--set", "a value" }, { "--break", "a value" },
            { "--dump", "a value" } });
    if (const std::optional<int> done = arguments.read(argc, argv))
        std::exit(*done);
    if (!arguments.operands().empty())
        std::exit(arguments.refuse("unexpected argument " + arguments.operands()[0]));
    Options options;
    // Each option given keeps its last value over the default.
    const auto take = [&](const char* name, std::string& field) {
        if (arguments.isSet(name))
            field = arguments.value(name);
    };
    take("--font", options.fontPath);
    take("--out-dir", options.outDir);
    take("--output", options.output);
    take("--prefix", options.prefix);
    take("--name", options.name);
    take("--set", options.set);
    take("--break", options.breakMode);
    if (arguments.isSet("--sizes"))
        options.sizes = parseSizes(arguments.value("--sizes"));
    if (arguments.isSet("--id"))
        options.fontId
            = static_cast<std::uint32_t>(std::strtoul(arguments.value("--id").c_str(), nullptr, 0));
    if (arguments.isSet("--dump"))
        options.dumpCode = std::strtol(arguments.value("--dump").c_str(), nullptr, 0);
    if (options.sizes.empty() || (!options.output.empty() && options.sizes.size() != 1))
        usage();
    if (options.set != "full" && options.set != "small" && options.set != "ascii")
        usage();
    if (!options.breakMode.empty() && options.breakMode != "header" && options.breakMode != "truncate")
        usage();
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    const Options options = parseArguments(argc, argv);
    Rasteriser rasteriser(options.fontPath);

    if (options.dumpCode >= 0) {
        if (options.dumpCode > 0xFFFF)
            usage();
        const auto code = static_cast<std::uint16_t>(options.dumpCode);
        const int size = options.sizes.front();
        const int width = code < 0x100 ? size / 2 : size;
        rasteriser.setSize(size);
        const std::vector<std::uint8_t> pixels = rasteriser.render(unicodeOf(code), width);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < width; ++x)
                std::putchar(pixels[static_cast<std::size_t>(y) * width + x] ? '#' : '.');
            std::putchar('\n');
        }
        return 0;
    }

    for (int size : options.sizes) {
        const std::string path = options.output.empty()
            ? options.outDir + "/" + options.prefix + std::to_string(size) + ".TEC"
            : options.output;
        writeAtomically(path, buildFont(&rasteriser, size, options));
    }
    return 0;
}
