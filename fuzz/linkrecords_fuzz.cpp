// Fuzz target for what a tap on a link reads. First byte even: the rest is the body of a mask
// record, read behind a header the target writes; a mask that reads has id type 2, a scope of 0
// or 1 and strings no longer than the input. Odd: the rest is a point (two big-endian 16-bit
// values) and polygon vertices (big-endian 32-bit words); the even-odd answer must not change
// when the vertices are rotated or reversed, and fewer than three never hold the point.
#include "support/FuzzCheck.h"
#include "reader/structured/document/DocumentParsing.h"
#include "reader/structured/masks/AreaPolygon.h"
#include "tests/support/container/MemoryEntrySource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void maskRecord(const std::uint8_t* data, std::size_t size)
{
    // The header: tag 0x029E and the body's length, big-endian.
    std::vector<std::uint8_t> record = { 0x02, 0x9E, std::uint8_t(size >> 24), std::uint8_t(size >> 16),
        std::uint8_t(size >> 8), std::uint8_t(size) };
    record.insert(record.end(), data, data + size);
    RecordCursor cursor(record.data(), record.size());
    RecordBounds bounds;
    RecordCursor body;
    CHECK(cursor.openRecord(bounds, body));
    DocumentRoot root;
    MemoryEntrySource source;
    ParseContext context { root, source };
    NodeList list;
    const int status = readMaskRecord(context, cursor, body, bounds, list);
    CHECK(status == kDocOk || status == kDocParseError);
    CHECK(list.size() == (status == kDocOk ? 1u : 0u));
    if (status != kDocOk)
        return;
    CHECK(list.front()->kind == NodeKind::Mask);
    const auto& mask = static_cast<const MaskNode&>(*list.front());
    CHECK(mask.idType == 2 && mask.scope <= 1);
    CHECK(mask.variableName.size() <= size && (!mask.text || mask.text->size() <= size));
    CHECK(cursor.position() <= record.size());
}

void polygon(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return;
    const int x = (data[0] << 8) | data[1];
    const int y = (data[2] << 8) | data[3];
    std::vector<std::uint32_t> vertices;
    for (std::size_t i = 4; i + 4 <= size; i += 4)
        vertices.push_back((std::uint32_t(data[i]) << 24) | (std::uint32_t(data[i + 1]) << 16)
            | (std::uint32_t(data[i + 2]) << 8) | data[i + 3]);
    const bool inside = pointInPolygon(vertices, x, y);
    if (vertices.size() < 3)
        CHECK(!inside);
    std::vector<std::uint32_t> turned = vertices;
    if (!turned.empty())
        std::rotate(turned.begin(), turned.begin() + 1, turned.end());
    CHECK(pointInPolygon(turned, x, y) == inside);
    std::reverse(turned.begin(), turned.end());
    CHECK(pointInPolygon(turned, x, y) == inside);
    bool shaped = false;
    CHECK(areaContainsPoint(vertices, x, y, &shaped) == (vertices.empty() || inside));
    CHECK(shaped == !vertices.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        maskRecord(data + 1, size - 1);
    else
        polygon(data + 1, size - 1);
    return 0;
}
