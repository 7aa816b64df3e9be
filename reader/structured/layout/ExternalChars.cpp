// External characters: the choice of route, and their drawing in the character cell.
#include "reader/structured/layout/ExternalChars.h"

#include "reader/engine/draw/GlyphDraw.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/layout/PageDrawing.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// Font names are compared in Shift_JIS, at most this long.
constexpr int kFontNameBytes = 256;

// Gives -1 both for a character that is no digit and for one outside the base, the terminating NUL
// included, so the loop in `parseAltCode` needs no other end test.
int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// An `alt_vimg` that is absent or empty falls back to `alt_img`; null when neither gives a name,
// so callers need no test for an empty one.
const char* pictureName(const DocNode* node, bool vertical)
{
    const char* name = vertical ? findAttribute(node, "alt_vimg", "v") : nullptr;
    if (!name || !*name)
        name = findAttribute(node, "alt_img", "i");
    return name && *name ? name : nullptr;
}

} // namespace

int findRegisteredFont(const char* sjisName)
{
    if (!engine().theViewState || !sjisName || !*sjisName)
        return 0;
    const ViewState& view = *engine().theViewState;
    // The stored count is held to the table's capacity, so the loop cannot index past
    // `fontCatalogue`.
    const int count = std::clamp<int>(view.fontCount, 0, kRegisteredFontCapacity);
    const std::size_t length = std::strlen(sjisName);
    for (int i = 0; i < count; ++i) {
        const TecCatalogEntry& entry = view.fontCatalogue[i];
        // A name that fills its field may have no terminator, so the count stops at the field's
        // size.
        const std::size_t nameLength = strnlen(entry.name, sizeof entry.name);
        // Only entries with bit 0 of `flags` set can match. Lengths are compared first: a mere
        // prefix does not match, and `memcmp` stays inside the field.
        if ((entry.flags & 1) && nameLength == length && std::memcmp(entry.name, sjisName, length) == 0)
            return i + 1;
    }
    return 0;
}

// `*code` is written only on success. Text after the digits is ignored: "65x" gives 65, while "0x"
// has no digits left and fails.
bool parseAltCode(const char* value, std::uint16_t* code)
{
    if (!value)
        return false;
    int base = 10;
    if (value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        base = 16;
        value += 2;
    }
    std::uint32_t result = 0;
    int digits = 0;
    for (; digitValue(*value, base) >= 0; ++value, ++digits) {
        result = result * static_cast<std::uint32_t>(base)
            + static_cast<std::uint32_t>(digitValue(*value, base));
        // Tested at each digit, so `result` is at most 0xFFFF before the next step and 0xFFFF * 16
        // + 15 still fits in 32 bits.
        if (result > 0xFFFF)
            return false;
    }
    if (digits == 0 || result == 0)
        return false;
    *code = static_cast<std::uint16_t>(result);
    return true;
}

// The font code is tried first; an unusable code or a font that is not found falls through to the
// picture, and without a usable picture the route stays `Text`.
ExternalCharChoice chooseExternalChar(const DocNode* node, bool vertical, const FontLookup& lookup)
{
    ExternalCharChoice choice;
    if (!node)
        return choice;
    const char* set = findAttribute(node, "alt_set", "s");
    const char* codeText = findAttribute(node, "alt_code", "c");
    std::uint16_t code = 0;
    // An empty `lookup` is skipped here, since calling an empty `std::function` throws.
    if (set && *set && parseAltCode(codeText, &code) && lookup) {
        char sjis[kFontNameBytes + 1] = {};
        utf8ToSjis(set, sjis, sizeof sjis);
        if (const int font = lookup(sjis); font > 0) {
            choice.route = ExternalCharRoute::FontCode;
            choice.font = font;
            choice.code = code;
            return choice;
        }
    }
    const int type = imageTypeOf(findAttribute(node, "img_type", "t"));
    const char* name = pictureName(node, vertical);
    if (type != kImageNone && name && std::strlen(name) <= kImageNameMax) {
        choice.route = ExternalCharRoute::Picture;
        choice.imageType = type;
        choice.name = name;
    }
    return choice;
}

// Both writing directions are asked, so the answer does not depend on the current one: an element
// with only a vertical picture is a cell in horizontal writing too.
bool isExternalCharCell(const DocNode* node)
{
    if (!node || node->type != kDocExternalChar)
        return false;
    return chooseExternalChar(node, false, findRegisteredFont).route != ExternalCharRoute::Text
        || chooseExternalChar(node, true, findRegisteredFont).route != ExternalCharRoute::Text;
}

// The longer side fills the cell: 40 by 20 in a cell of 24 gives 24 by 24 * 20 / 40 = 12. Unknown
// (zero or negative) sizes give the full square.
void externalCharPictureSize(int naturalWidth, int naturalHeight, int size, int* width, int* height)
{
    *width = *height = size;
    if (naturalWidth <= 0 || naturalHeight <= 0 || naturalWidth == naturalHeight)
        return;
    // The product is taken in `long long` so it cannot overflow; a very thin picture keeps at
    // least one pixel (24 * 10 / 1000 is 0, raised to 1).
    const auto scaled = [size](int part, int whole) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(size) * part / whole, 1, size));
    };
    if (naturalWidth > naturalHeight)
        *height = scaled(naturalHeight, naturalWidth);
    else
        *width = scaled(naturalWidth, naturalHeight);
}

bool drawExternalChar(PageCanvas& canvas, const DocNode* node, int x, int y, int size, bool vertical,
    std::uint32_t colour, const FontLookup& lookup)
{
    if (size <= 0)
        return false;
    const ExternalCharChoice choice = chooseExternalChar(node, vertical, lookup);
    const ImageContext ctx = currentImageContext();
    if (choice.route == ExternalCharRoute::FontCode) {
        loadExternalCharFont(choice.font, 0);
        QImage glyph(size, size, QImage::Format_ARGB32);
        // A new `QImage` has undefined pixels; what the glyph leaves untouched must be
        // transparent.
        glyph.fill(Qt::transparent);
        if (rasteriseGlyph(choice.code, choice.font, glyph, size, size, 0, 0, colour, ctx.background) != 0)
            return false;
        canvas.picture(x, y, size, size, glyph);
        return true;
    }
    if (choice.route != ExternalCharRoute::Picture)
        return false;
    PageImageCache& cache = pageImageCache();
    // Loaded without a target size first, only to learn the proportions; the second load asks for
    // the drawn size.
    PageImageCacheEntry* probe
        = cache.load(choice.imageType, choice.name.c_str(), -1, -1, false, false, false, ctx);
    if (!probe)
        return false;
    // In a sideways view the entry's sides are exchanged, so they are swapped here for the sizing
    // and swapped back in the second load.
    const int naturalWidth = ctx.view.sideways ? probe->height : probe->width;
    const int naturalHeight = ctx.view.sideways ? probe->width : probe->height;
    int width = size;
    int height = size;
    externalCharPictureSize(naturalWidth, naturalHeight, size, &width, &height);
    PageImageCacheEntry* entry = ctx.view.sideways
        ? cache.load(choice.imageType, choice.name.c_str(), height, width, false, true, true, ctx)
        : cache.load(choice.imageType, choice.name.c_str(), width, height, false, true, true, ctx);
    if (!entry || !entry->image)
        return false;
    // The flag is cleared with the recolouring, so the same cached entry is not recoloured again
    // on a later draw.
    if (entry->image->header.oneBit) {
        recolorImage(&entry->image->image, ctx.text, ctx.background);
        entry->image->header.oneBit = 0;
    }
    // The picture stands on the line (a reduced height leaves room above it, not below); in
    // vertical writing it keeps to the middle of the column.
    if (vertical)
        canvas.picture(x + (size - width) / 2, y, width, height, entry->image->image);
    else
        canvas.picture(x, y + size - height, width, height, entry->image->image);
    return true;
}
