// The MP3 targets' input as a file, since the decoder reads a tune by its name: one per process in
// the temporary folder, written for each input and removed after it, whatever the outcome.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>

// The input file's path for the target named ("<target>_fuzz_<pid>.mp3").
inline QString tuneInputPath(const char* target)
{
    return QDir::temp().filePath(
        QStringLiteral("%1_fuzz_%2.mp3").arg(QLatin1String(target)).arg(QCoreApplication::applicationPid()));
}

// Writes the bytes as the file at `path`; removes it when it goes out of scope.
class TuneInputFile {
public:
    TuneInputFile(const QString& path, const std::uint8_t* data, qint64 size)
        : path_(path)
    {
        QFile out(path_);
        written_
            = out.open(QIODevice::WriteOnly) && out.write(reinterpret_cast<const char*>(data), size) == size;
    }
    ~TuneInputFile() { QFile::remove(path_); }
    TuneInputFile(const TuneInputFile&) = delete;
    TuneInputFile& operator=(const TuneInputFile&) = delete;

    bool written() const { return written_; }

private:
    QString path_;
    bool written_ = false;
};

// Damage reports are what almost every input earns: printing them would only slow the run.
inline void quietDecoderWarnings()
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("tunedeck.mp3.warning=false"));
        return true;
    }();
    (void)quiet;
}
