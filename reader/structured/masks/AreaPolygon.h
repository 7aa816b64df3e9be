// The shape test of a link area of an object: its whole rectangle, or a polygon over the
// picture's own pixels. Vertices are packed words, x in the high 16 bits and y in the low 16
// bits, both unsigned.
#pragma once

#include <cstdint>
#include <vector>

// Whether (x, y) lies in the area. No vertices: the whole rectangle, a hit. Otherwise `*polygon`
// is set; a point with a negative coordinate (a tap with no point on the picture) is a hit, any
// other point is tested against the polygon.
bool areaContainsPoint(const std::vector<std::uint32_t>& vertices, int x, int y, bool* polygon);
// Even-odd test; fewer than three vertices never hold a point.
bool pointInPolygon(const std::vector<std::uint32_t>& vertices, int x, int y);
