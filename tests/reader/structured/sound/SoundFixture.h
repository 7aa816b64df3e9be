// The sound tests' book container, opened with the structured-book services installed so that
// the sound thread reads it through the guarded container reads; the frame decoder's own PCM of
// its sounds; WAV files read back.
#pragma once

#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/container/BookContainer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace soundtest {

using Samples = std::vector<std::int16_t>;

// Samples of little-endian 16-bit bytes.
inline Samples samplesOf(const QByteArray& bytes)
{
    Samples s(static_cast<size_t>(bytes.size() / 2));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i)])
            | static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]) << 8);
    return s;
}

// The frame decoder's PCM of a sound of the book, made by mp3framedec (mono kept mono).
inline Samples decoderPcm(const char* stem)
{
    QFile raw(QStringLiteral(LUMEN_SOUND_BOOK_DIR "/%1.raw").arg(QLatin1String(stem)));
    EXPECT_TRUE(raw.open(QIODevice::ReadOnly)) << stem;
    return samplesOf(raw.readAll());
}

struct Wav {
    int channels = 0;
    int rateHz = 0;
    int bits = 0;
    Samples samples;
};

// A PCM WAV file read chunk by chunk; channels 0 when it is not one.
inline Wav readWav(const QString& path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    const auto le = [&](qsizetype at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
        return wav;
    Wav found;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = le(at + 4, 4);
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            return wav;
        if (id == "fmt " && size >= 16) {
            found.channels = static_cast<int>(le(body + 2, 2));
            found.rateHz = static_cast<int>(le(body + 4, 4));
            found.bits = static_cast<int>(le(body + 14, 2));
        } else if (id == "data") {
            found.samples = samplesOf(bytes.mid(body, size));
        }
        at = body + size + (size & 1);
    }
    return found;
}

// The book of the sound tests (made at build time), opened for the sound thread: the sounds
// "snd/stereo44.mp3" and "snd/mono22.mp3" (from sox and lame), "snd/tool.mp3" (half a second of
// 22.05 kHz mono made by tlfwrite itself), and "snd/text.mp3" and "snd/empty.mp3", which hold no
// sound.
class SoundBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        handle = bvfOpen(LUMEN_SOUND_BOOK_DIR "/SOUNDS.TLF");
        ASSERT_GE(handle, 0);
        structuredEngine.install();
    }

    void TearDown() override
    {
        structuredEngine.uninstall();
        if (handle >= 0)
            bvfClose(handle);
    }

    QTemporaryDir dir;
    StructuredBookEngine structuredEngine;
    int handle = -1;
};

} // namespace soundtest
