// Link area shapes: rectangle or even-odd polygon.
#include "reader/structured/masks/AreaPolygon.h"

namespace {

struct Vertex {
    std::int64_t x;
    std::int64_t y;
};

Vertex unpack(std::uint32_t word)
{
    return { static_cast<std::int64_t>(word >> 16), static_cast<std::int64_t>(word & 0xFFFFu) };
}

} // namespace

bool areaContainsPoint(const std::vector<std::uint32_t>& vertices, int x, int y, bool* polygon)
{
    if (vertices.empty())
        return true;
    if (polygon)
        *polygon = true;
    if (x < 0 || y < 0)
        return true;
    return pointInPolygon(vertices, x, y);
}

bool pointInPolygon(const std::vector<std::uint32_t>& vertices, int x, int y)
{
    if (vertices.size() < 3)
        return false;
    bool inside = false;
    Vertex previous = unpack(vertices.back());
    for (const std::uint32_t word : vertices) {
        const Vertex current = unpack(word);
        // The edge from its end with the smaller x; on equal x the current vertex comes first.
        const Vertex& a = previous.x < current.x ? previous : current;
        const Vertex& b = previous.x < current.x ? current : previous;
        const bool crosses = (current.x < x) != (previous.x < x);
        // 64-bit products: coordinates are up to 65535, so 32 bits could overflow.
        if (crosses && (b.x - a.x) * (y - a.y) < (x - a.x) * (b.y - a.y))
            inside = !inside;
        previous = current;
    }
    return inside;
}
