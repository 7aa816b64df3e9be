// A book container holding MP3 sounds (made by sox and lame), opened with the structured-book
// services installed so that the sound thread reads it through the guarded container reads; the
// frame decoder's own PCM of each sound (through mp3framedec) and WAV files read back.
#pragma once

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/structured/StructuredServicesImpl.h"
#include "reader/structured/container/BookContainer.h"
#include "tests/support/container/ContainerWriter.h"
#include "tests/support/container/SoundEntries.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace soundtest {

using Samples = std::vector<std::int16_t>;

// The sounds of the test book.
inline const std::map<QByteArray, SoundEntryPlan>& bookSounds()
{
    static const std::map<QByteArray, SoundEntryPlan> sounds = {
        // 44.1 kHz stereo: MPEG-1 frames, played unfiltered.
        { "snd/stereo44.mp3", { 44100, 2, 1.5, QStringLiteral("sine 440 sine 1250 vol 0.6"), 128 } },
        // 22.05 kHz mono: MPEG-2 LSF frames, interpolated to 44.1 kHz. A loud square wave, so that
        // the filter's overshoot reaches full scale.
        { "snd/mono22.mp3", { 22050, 1, 1.5, QStringLiteral("square 300 vol 0.97"), 64 } },
    };
    return sounds;
}

// The MP3 bytes of a sound of bookSounds(), made once per test program.
inline const QByteArray& soundBytes(const QByteArray& name)
{
    static std::map<QByteArray, QByteArray> made;
    auto found = made.find(name);
    if (found == made.end()) {
        QString error;
        found = made.emplace(name, makeMp3Sound(bookSounds().at(name), &error)).first;
        EXPECT_FALSE(found->second.isEmpty()) << qPrintable(error);
    }
    return found->second;
}

// Samples of little-endian 16-bit bytes.
inline Samples samplesOf(const QByteArray& bytes)
{
    Samples s(static_cast<size_t>(bytes.size() / 2));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i)])
            | static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]) << 8);
    return s;
}

// The PCM of the project's frame decoder for an MP3 (mono streams stay mono).
inline Samples decoderPcm(const QByteArray& mp3, const QTemporaryDir& dir)
{
    const QString in = dir.filePath(QStringLiteral("reference.mp3"));
    const QString out = dir.filePath(QStringLiteral("reference.raw"));
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mp3) == mp3.size());
    file.close();
    EXPECT_EQ(QProcess::execute(
                  QStringLiteral(LUMEN_MP3FRAMEDEC), { QStringLiteral("-r"), QStringLiteral("-q"), in, out }),
        0);
    QFile raw(out);
    EXPECT_TRUE(raw.open(QIODevice::ReadOnly));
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

// A container file with every sound of bookSounds() and two entries that hold no sound, opened
// for the sound thread.
class SoundBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ContainerPlan plan;
        for (const auto& [name, sound] : bookSounds())
            plan.entries.push_back({ name, soundBytes(name) });
        plan.entries.push_back({ "snd/text.mp3", QByteArray("no frames here, only words ").repeated(300) });
        plan.entries.push_back({ "snd/empty.mp3", QByteArray() });
        QString error;
        const QByteArray bytes = buildContainer(plan, &error);
        ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
        const QString path = dir.filePath(QStringLiteral("SOUNDS.TLF"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        handle = bvfOpen(path.toLocal8Bit().constData());
        ASSERT_GE(handle, 0);
        setStructuredServices(&services);
    }

    void TearDown() override
    {
        setStructuredServices(nullptr);
        if (handle >= 0)
            bvfClose(handle);
    }

    QTemporaryDir dir;
    StructuredServicesImpl services;
    int handle = -1;
};

} // namespace soundtest
