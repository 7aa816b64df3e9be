#include "reader/engine/records/RecordFileStore.h"

#include "platform/LocalFiles.h"

#include <QRegularExpression>

namespace {

// Far beyond any option or user-data file; a larger file is not one of ours.
constexpr std::size_t kRecordFileLimitBytes = 64u * 1024 * 1024;

} // namespace

bool RecordFileImage::load(const std::string& path)
{
    // A save of the file cut short left its temporary beside it: gone when the book opens again.
    const QString name = platform::decodeFileName(QByteArray::fromStdString(path));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    platform::removeInterruptedSaves(slash < 0 ? QString() : name.left(qMax<qsizetype>(slash, 1)),
        QRegularExpression::escape(name.mid(slash + 1)));
    if (!platform::readRegularFile(path.c_str(), kRecordFileLimitBytes, bytes_))
        return false;
    return !bytes_.isEmpty();
}

void RecordFileImage::attach(RecordFileContext& context) const
{
    context.data = reinterpret_cast<const std::uint8_t*>(bytes_.constData());
    context.dataLength = static_cast<std::size_t>(bytes_.size());
}

bool commitRecordFile(
    RecordFileContext& context, const std::vector<std::uint8_t>& image, const std::string& path)
{
    const bool written = bwClose(context.file) == 0;
    context.file = nullptr;
    if (!written || context.failed)
        return false;
    return platform::replaceFileContents(path.c_str(), image.data(), image.size());
}

int writeRecordFile(const char* bookPath, const std::string& path, int bufferBytes,
    const std::function<void(RecordFileContext&)>& write)
{
    RecordFileContext context;
    context.bookPath = bookPath;
    const RecordContextScope scope(context);
    std::vector<std::uint8_t> image;
    context.file = bwOpenMemory(image, bufferBytes);
    if (!context.file)
        return 0;
    write(context);
    return commitRecordFile(context, image, path) ? 1 : 0;
}
