/*
 * Draws test pictures from a seeded number sequence. Each function starts its own FixtureRandom,
 * so calls do not affect one another, but within a call the number and order of draws decide the
 * picture. Adding, removing or swapping a draw changes the output for the same seed.
 */
#include "writers/ccf/FixturePatterns.h"

#include <algorithm>

namespace ccfgen {

Bitmap randomBitmap(int width, int height, uint64_t seed, int blackPercent)
{
    FixtureRandom random(seed);
    Bitmap bitmap(width, height);
    // One draw per pixel; a percentage of 0 gives an all-white page and 100 an all-black one.
    for (uint8_t& pixel : bitmap.pixels)
        pixel = random.below(100) < blackPercent ? 1 : 0;
    return bitmap;
}

Bitmap textLikeBitmap(int width, int height, uint64_t seed)
{
    FixtureRandom random(seed);
    Bitmap bitmap(width, height);
    const int margin = std::min(width, height) >= 20 ? 2 : 0;
    const int cell = 8; // glyph cell: 7 × 7 pixels of ink room and one pixel of spacing
    // Lines start 11 rows apart while ink reaches 7 rows at most, which leaves 4 white rows
    // between them.
    for (int top = margin; top < height - margin; top += cell + 3) {
        for (int left = margin; left < width - margin; left += cell) {
            if (random.below(8) == 0)
                continue; // a space between words
            // A glyph: a few horizontal and vertical strokes inside the cell.
            const int strokes = 1 + random.below(3);
            for (int s = 0; s < strokes; ++s) {
                const bool horizontal = random.below(2) == 0;
                const int at = random.below(cell - 1);
                const int from = random.below(3);
                // Strokes start at 0 to 2 and end at 4 to 6, so they are 3 to 7 pixels long.
                const int to = cell - 2 - random.below(3);
                for (int i = from; i <= to; ++i) {
                    const int x = left + (horizontal ? i : at);
                    const int y = top + (horizontal ? at : i);
                    // Clips glyphs cut by the right or bottom margin after their draws are made,
                    // so clipping does not shift the sequence.
                    if (x < width - margin && y < height - margin)
                        bitmap.set(x, y, 1);
                }
            }
        }
    }
    return bitmap;
}

GreyImage greyPicture(int width, int height, int bits, uint64_t seed)
{
    FixtureRandom random(seed);
    GreyImage image(width, height);
    const int cx = width / 3;
    const int cy = height / 2;
    // The squared radius of a disc one third of the smaller side: a 90 × 60 picture gives 400, a
    // radius of 20 round (30, 30).
    const long long radius2 = static_cast<long long>(std::min(width, height)) * std::min(width, height) / 9;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int value = (x * 160) / std::max(1, width) + (y * 90) / std::max(1, height);
            const long long dx = x - cx;
            const long long dy = y - cy;
            if (dx * dx + dy * dy < radius2)
                value = 255 - value;
            value += random.below(9) - 4;
            value = std::clamp(value, 0, 255);
            // Keeps the top bits, so 100 at 3 bits becomes 3. The clamp must come first to hold
            // the noise within a byte, and bits may not exceed 8.
            image.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>(value >> (8 - bits));
        }
    }
    return image;
}

} // namespace ccfgen
