// Comparing a page read back from the screen with the page render-page drew: pixels whose colours
// differ by more than a small amount in any channel count, so that a colour depth that rounds
// differently does not.
#pragma once

#include <QImage>

#include <cstdlib>

// Differing pixels; images of different sizes differ in every pixel and one more.
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    if (a == b)
        return 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8
                || std::abs(qBlue(p) - qBlue(q)) > 8)
                ++count;
        }
    return count;
}
