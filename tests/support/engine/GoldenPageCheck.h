// A page drawn by render-page against its golden files: "<name>.png" (a few pixels may differ,
// as font rasterizers round differently) and "<name>.txt" (the line list, exactly). With
// LUMEN_UPDATE_GOLDENS set, the goldens are written from the page instead.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace engine_test {

constexpr double kGoldenMaxDifferingPixels = 0.005; // of the page's pixels

inline int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

// `page` is the drawn page, kept at `drawnAt` for a look when it differs.
inline void expectGoldenPage(const QString& goldenDir, const QString& name, const QImage& page,
    const QByteArray& lines, const QString& drawnAt)
{
    const QString goldenPng = goldenDir + name + ".png";
    const QString goldenTxt = goldenDir + name + ".txt";
    if (qEnvironmentVariableIsSet("LUMEN_UPDATE_GOLDENS")) {
        ASSERT_TRUE(page.save(goldenPng));
        QFile text(goldenTxt);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        ASSERT_EQ(text.write(lines), lines.size());
        return;
    }
    QFile text(goldenTxt);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << "no golden file; run with LUMEN_UPDATE_GOLDENS=1";
    EXPECT_EQ(lines.toStdString(), text.readAll().toStdString());
    const QImage golden(goldenPng);
    ASSERT_FALSE(golden.isNull()) << goldenPng.toStdString();
    ASSERT_EQ(golden.size(), page.size());
    const int differing = differingPixels(
        golden.convertToFormat(QImage::Format_RGB32), page.convertToFormat(QImage::Format_RGB32));
    EXPECT_LE(differing, static_cast<int>(kGoldenMaxDifferingPixels * page.width() * page.height()))
        << differing << " pixels differ; the page is at " << drawnAt.toStdString();
}

} // namespace engine_test
