/*
 * Writes bitmaps, grey and RGB pictures as binary Netpbm files, and reads bitmaps and grey
 * pictures back from the binary or the plain text form. A reader checks the magic, then takes the
 * header fields in order through one cursor, whose position marks where the pixels start. The size
 * is checked before the picture is allocated, and the caller's picture is replaced only once the
 * whole file has been accepted; a failure returns false with an error text.
 */
#include "writers/ccf/NetPbm.h"

#include <cctype>

namespace ccfgen {
namespace {

// P4 has no maxval line, so a null maxval leaves it out.
std::vector<uint8_t> header(const char* magic, int width, int height, const char* maxval)
{
    std::string text
        = std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    if (maxval)
        text += std::string(maxval) + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A cursor over the header's whitespace-separated decimal fields and '#' comments.
class HeaderReader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit HeaderReader(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    // False when no digit follows the space and comments, which also rules out a sign, or when the
    // value passes 2^40. On true, the cursor stands just behind the last digit.
    bool number(long long& value)
    {
        skipSpace();
        if (m_pos >= m_bytes.size() || !std::isdigit(m_bytes[m_pos]))
            return false;
        value = 0;
        while (m_pos < m_bytes.size() && std::isdigit(m_bytes[m_pos])) {
            value = value * 10 + (m_bytes[m_pos++] - '0');
            // Tested after each digit, so value * 10 stays far inside long long however many
            // digits follow.
            if (value > (1LL << 40))
                return false;
        }
        return true;
    }
    // The single whitespace byte that ends the header of the binary forms.
    bool endOfHeader()
    {
        // Exactly one byte is taken: the next may be pixel data that happens to equal a space or
        // newline, which skipSpace would swallow.
        if (m_pos >= m_bytes.size() || !std::isspace(m_bytes[m_pos]))
            return false;
        ++m_pos;
        return true;
    }
    void skipSpace()
    {
        while (m_pos < m_bytes.size()) {
            if (m_bytes[m_pos] == '#') {
                while (m_pos < m_bytes.size() && m_bytes[m_pos] != '\n')
                    ++m_pos;
            } else if (std::isspace(m_bytes[m_pos])) {
                ++m_pos;
            } else {
                break;
            }
        }
    }
    std::size_t position() const { return m_pos; }
    void setPosition(std::size_t pos) { m_pos = pos; }

private:
    const std::vector<uint8_t>& m_bytes;
    // Starts behind the two magic bytes, which the callers check themselves.
    std::size_t m_pos = 2;
};

bool readSize(HeaderReader& reader, long long maxPixels, int& width, int& height, std::string& error)
{
    long long w = 0;
    long long h = 0;
    if (!reader.number(w) || !reader.number(h)) {
        error = "bad width or height";
        return false;
    }
    // The sides are tested first: at 2^20 each, w * h is at most 2^40 and cannot overflow.
    if (w < 1 || h < 1 || w > (1 << 20) || h > (1 << 20) || w * h > maxPixels) {
        error = "size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

std::vector<uint8_t> writePbm(const Bitmap& bitmap)
{
    std::vector<uint8_t> out = header("P4", bitmap.width, bitmap.height, nullptr);
    const int rowBytes = (bitmap.width + 7) / 8;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int b = 0; b < rowBytes; ++b) {
            uint8_t byte = 0;
            // The leftmost pixel goes into bit 7. For a width of 10, the second byte holds columns
            // 8 and 9 in bits 7 and 6; at() reads 0 past the edge, which pads the rest.
            for (int i = 0; i < 8; ++i)
                byte = static_cast<uint8_t>(byte | (bitmap.at(b * 8 + i, y) << (7 - i)));
            out.push_back(byte);
        }
    }
    return out;
}

std::vector<uint8_t> writePgm(const GreyImage& image)
{
    std::vector<uint8_t> out = header("P5", image.width, image.height, "255");
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}

std::vector<uint8_t> writePpm(const RgbImage& image)
{
    std::vector<uint8_t> out = header("P6", image.width, image.height, "255");
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}

bool readPbm(const std::vector<uint8_t>& bytes, Bitmap& out, std::string& error, long long maxPixels)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '1' && bytes[1] != '4')) {
        error = "not a portable bitmap (P1 or P4)";
        return false;
    }
    HeaderReader reader(bytes);
    int width = 0;
    int height = 0;
    if (!readSize(reader, maxPixels, width, height, error))
        return false;
    Bitmap bitmap(width, height);
    if (bytes[1] == '4') {
        if (!reader.endOfHeader()) {
            error = "bad header";
            return false;
        }
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
        const std::size_t start = reader.position();
        // start is at most bytes.size(), so the subtraction cannot wrap; bytes after the last row
        // are ignored.
        if (bytes.size() - start < rowBytes * height) {
            error = "file cut short";
            return false;
        }
        // Column 10 is in byte 1 of its row, shifted right by 7 - 2 = 5.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.set(x, y, (bytes[start + y * rowBytes + x / 8] >> (7 - x % 8)) & 1);
    } else {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Plain pixels are single digits that need no space between them: 0110 is four
                // pixels, where number() would read one value.
                reader.skipSpace();
                const std::size_t pos = reader.position();
                if (pos >= bytes.size() || (bytes[pos] != '0' && bytes[pos] != '1')) {
                    error = "bad or missing pixel";
                    return false;
                }
                bitmap.set(x, y, bytes[pos] - '0');
                reader.setPosition(pos + 1);
            }
        }
    }
    out = std::move(bitmap);
    return true;
}

bool readPgm(const std::vector<uint8_t>& bytes, GreyImage& out, std::string& error, long long maxPixels)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '2' && bytes[1] != '5')) {
        error = "not a portable greymap (P2 or P5)";
        return false;
    }
    HeaderReader reader(bytes);
    int width = 0;
    int height = 0;
    if (!readSize(reader, maxPixels, width, height, error))
        return false;
    long long maxval = 0;
    if (!reader.number(maxval) || maxval < 1 || maxval > 255) {
        error = "maxval must be 1 to 255";
        return false;
    }
    GreyImage image(width, height);
    if (bytes[1] == '5') {
        if (!reader.endOfHeader()) {
            error = "bad header";
            return false;
        }
        const std::size_t start = reader.position();
        if (bytes.size() - start < image.pixels.size()) {
            error = "file cut short";
            return false;
        }
        std::copy(bytes.begin() + start, bytes.begin() + start + image.pixels.size(), image.pixels.begin());
    } else {
        for (uint8_t& pixel : image.pixels) {
            long long value = 0;
            if (!reader.number(value) || value > maxval) {
                error = "bad or missing pixel";
                return false;
            }
            pixel = static_cast<uint8_t>(value);
        }
    }
    // Needed for the binary form, whose bytes were copied without a look at maxval; samples are
    // kept as stored, not scaled to 255.
    for (uint8_t pixel : image.pixels) {
        if (pixel > maxval) {
            error = "pixel above maxval";
            return false;
        }
    }
    out = std::move(image);
    return true;
}

} // namespace ccfgen
