// Fixtures for font tests: the fonts the build generated, the tecwriter tool (to make broken or
// small fonts and to dump the bitmap it rasterises for a code), and small TEC images built in
// memory field by field.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

inline std::string binaryDir()
{
    const char* dir = std::getenv("LUMEN_BINARY_DIR");
    return dir ? dir : ".";
}

// Where the build put the generated display fonts (IPAG12/16/20/24.TEC, font id 1).
inline std::string buildFontDir()
{
    return binaryDir() + "/bin/lib/fonts";
}

// Runs tecwriter with the arguments; returns its standard output, failing the test on an error.
inline std::string runWriter(const std::vector<std::string>& arguments)
{
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    QProcess writer;
    writer.start(QString::fromStdString(binaryDir() + "/bin/tecwriter"), args);
    const bool finished = writer.waitForFinished(-1);
    EXPECT_TRUE(finished && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0)
        << "tecwriter " << args.join(' ').toStdString() << ": "
        << writer.readAllStandardError().toStdString();
    return writer.readAllStandardOutput().toStdString();
}

// The writer's own bitmap of a Shift_JIS code (or one-byte code) at a size: rows of '#' and '.'.
inline std::string writerDump(int size, std::uint16_t sjis)
{
    return runWriter({ "--sizes", std::to_string(size), "--dump", std::to_string(sjis) });
}

// A TEC image built in memory: a valid header (font id 1), an optional single range, the table end.
class TecImage {
public:
    enum Ending { WithTerminator, NoTerminator };

    explicit TecImage(int glyphSize, Ending ending = WithTerminator)
        : bytes_(64, 0)
    {
        bytes_[0] = 0xFF;
        bytes_[2] = 0x1E;
        bytes_[3] = bytes_[4] = 1;
        for (int i = 5; i <= 15; ++i)
            bytes_[i] = 0xFF;
        bytes_[16] = 3;
        bytes_[17] = static_cast<std::uint8_t>(glyphSize);
        bytes_[18] = bytes_[19] = 0xFF;
        bytes_[20] = 1; // font id 1
        std::memcpy(bytes_.data() + 28, "TEST", 4);
        if (ending == WithTerminator)
            terminate();
    }

    // Replaces the table by one range whose data field is `offset` (from byte 64), followed by the
    // table end and `dataBytes` bytes of glyph data.
    TecImage withRange(std::uint16_t first, std::uint16_t last, std::uint32_t offset, int dataBytes) const
    {
        TecImage image = *this;
        image.bytes_.resize(64);
        image.put16(first);
        image.put16(last);
        image.put16(offset & 0xFFFF);
        image.put16(offset >> 16);
        image.terminate();
        for (int i = 0; i < dataBytes; ++i)
            image.bytes_.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
        return image;
    }

    TecImage truncated(std::size_t length) const
    {
        TecImage image = *this;
        image.bytes_.resize(length);
        return image;
    }

    std::unique_ptr<std::uint8_t[]> bytes() const
    {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes_.size() + 1]);
        std::memcpy(copy.get(), bytes_.data(), bytes_.size());
        return copy;
    }
    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }
    const std::vector<std::uint8_t>& raw() const { return bytes_; }

private:
    void put16(std::uint32_t value)
    {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void terminate()
    {
        put16(0xFFFF);
        put16(0xFFFF);
        put16(0xFFFF);
        put16(0xFFFF);
    }

    std::vector<std::uint8_t> bytes_;
};

} // namespace fixtures
