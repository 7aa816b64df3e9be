// The effect-picture store: choosing, loading, reading and writing the index.
#include "player/core/EffectImageStore.h"

#include "platform/LocalFiles.h"
#include "platform/Memory.h"
#include "platform/PlatformPaths.h"
#include "platform/TextCodecs.h"
#include "player/core/SnqIndexFormat.h"
#include "player/core/PlayerLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>

namespace {

const char kDefaultEffectPicture[] = "tunedeck/default_effect.png";
const char kNoEffectPicture[] = "tunedeck/no_effect.png";

// Null when the platform has no such codec; fromIndexBytes and writeIndex then both fall back to
// UTF-8, so an index is read back in the encoding it was written in.
QTextCodec* indexCodec()
{
    return platform::codecForName("EUC-JP");
}

QString fromIndexBytes(const QByteArray& bytes)
{
    QTextCodec* codec = indexCodec();
    return codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

// The picture shallower than 17 bits, as the handheld keeps every picture.
QImage toSixteenBits(const QImage& image)
{
    // RGB16 has no alpha channel, so a deeper picture loses its transparency here. A null image
    // has depth 0 and passes through still null.
    return image.depth() > 16 ? image.convertToFormat(QImage::Format_RGB16) : image;
}

// A picture file by its contents, read through the platform so that a FIFO or a device put in
// its place is never opened.
QImage readPicture(const QString& path)
{
    // Each failure (unreadable, too large, not decodable) comes back as a null image, which the
    // callers test for. The read stops at the limit, so the size in the status is what reveals a
    // longer file.
    QByteArray bytes;
    platform::FileStatus status;
    // A file beyond the limit is refused whole rather than decoded from a cut piece.
    if (!platform::readRegularFile(platform::encodeFileName(path).constData(),
            std::size_t(EffectImageStore::MaxPictureFileBytes), bytes, &status)
        || status.sizeBytes > EffectImageStore::MaxPictureFileBytes)
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QImage loadBuiltInPicture(const char* name)
{
    return toSixteenBits(QImage(platform::picsDir() + QLatin1Char('/') + QLatin1String(name)));
}

// The tune's folder with its last "/" (empty for a bare name).
QString tuneFolder(const QString& key)
{
    // "/m/a/t.mp3" gives "/m/a/"; without a "/" lastIndexOf is -1, so left(0) gives the empty
    // string.
    return key.left(key.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

EffectImageStore::EffectImageStore(bool alwaysRead)
    : alwaysRead_(alwaysRead)
{
}

// Frees the list, the retired entries and both built-in pictures, so no pointer handed out may be
// used after the store is gone.
EffectImageStore::~EffectImageStore() = default;

void EffectImageStore::setEffectActiveQuery(std::function<bool()> isEffectActive)
{
    // The function is kept and asked at each read attempt, so whatever it captures must outlive
    // the store or be replaced here first.
    isEffectActive_ = std::move(isEffectActive);
}

QString EffectImageStore::indexPathOfTune(const QString& tunePath)
{
    // The name is cut off before the dot is searched, so a dot in a folder name does not count.
    // "/m/a/song.v2.mp3" gives "/m/a/snq/song.v2.snq", and "/m/a/tune" gives "/m/a/snq/tune.snq".
    const QString folder = tuneFolder(tunePath);
    const QString name = tunePath.mid(folder.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return folder + QStringLiteral("snq/") + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".snq");
}

QString EffectImageStore::folderIndexPathOfTune(const QString& tunePath)
{
    // "/m/a/t.mp3" becomes "/m/a" and then "/m/snq/a.snq". For "/t.mp3" or a bare name no "/" is
    // left, and for "/m//t.mp3" the folder name is empty; these give an empty path.
    QString folder = tuneFolder(tunePath);
    folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 == folder.size())
        return {};
    return folder.left(slash + 1) + QStringLiteral("snq/") + folder.mid(slash + 1) + QStringLiteral(".snq");
}

bool EffectImageStore::loadIndex(const QString& key, bool folderIndexAllowed)
{
    if (key == key_) {
        forgetCurrent();
        return true;
    }
    // Must come before the assignments below, because clear also resets the key and the folder
    // flag.
    clear();
    key_ = key;
    snqDir_ = tuneFolder(key) + QStringLiteral("snq/");
    snqPath_ = indexPathOfTune(key);
    folderIndexAllowed_ = folderIndexAllowed;
    // What a save of this tune's index cut short left beside it goes when the tune comes again.
    const QFileInfo index(snqPath_);
    // The name is handed over as a pattern, so characters such as the brackets in "song
    // (live).snq" are escaped to match only themselves.
    platform::removeInterruptedSaves(index.path(), QRegularExpression::escape(index.fileName()));
    return true;
}

void EffectImageStore::clear()
{
    // A picture still lent out moves to retired_ instead of being freed. Only the unique_ptr
    // moves, so the QImage keeps its address and the view's pointer stays good until dropUnused
    // finds it replaced.
    for (std::unique_ptr<EffectImageEntry>& entry : entries_) {
        if (isHandedOut(&entry->image))
            retired_.push_back(std::move(entry));
    }
    entries_.clear();
    // A left-over address could equal that of a picture allocated later, and imageAt would then
    // take the new picture for one already shown.
    currentImage_ = nullptr;
    key_.clear();
    indexRead_ = false;
    folderIndexAllowed_ = false;
}

void EffectImageStore::forgetCurrent()
{
    // Only the comparison in imageAt is reset; handedOut_ is left alone, so the picture a view
    // holds stays valid.
    currentImage_ = nullptr;
}

bool EffectImageStore::readIndex()
{
    // While the effect display is inactive nothing is read, and the read stays due: a display
    // switched on later, for the same tune, shows the tune's own pictures.
    if (!alwaysRead_ && !(isEffectActive_ && isEffectActive_()))
        return false;
    // Set before the file is opened, so a tune without an index is not looked up again at each
    // imageAt.
    indexRead_ = true;
    QByteArray data;
    // One byte more than the limit is asked for, so that a file of exactly the limit can be told
    // from a longer one that was cut.
    bool isOpen = platform::readRegularFile(
        platform::encodeFileName(snqPath_).constData(), std::size_t(kSnqMaxFileBytes) + 1, data);
    if (!isOpen && folderIndexAllowed_) {
        const QString folderIndex = folderIndexPathOfTune(key_);
        isOpen = !folderIndex.isEmpty()
            && platform::readRegularFile(
                platform::encodeFileName(folderIndex).constData(), std::size_t(kSnqMaxFileBytes) + 1, data);
    }
    if (!isOpen)
        return false;
    // An index cut at the size limit loses its unfinished last line, never a piece of a path.
    if (data.size() > kSnqMaxFileBytes) {
        data.truncate(kSnqMaxFileBytes);
        // Without any line feed lastIndexOf gives -1, so the data becomes empty and no entry is
        // added.
        data.truncate(data.lastIndexOf('\n') + 1);
    }
    for (const SnqIndexLine& line : parseSnqIndex(data)) {
        qCDebug(lcPlayer, "fix ipath='%s'", qUtf8Printable(fromIndexBytes(line.path)));
        addEntry(line.start, line.path);
    }
    return true;
}

QString EffectImageStore::fullPath(const QString& path) const
{
    return path.startsWith(QLatin1Char('/')) ? path : snqDir_ + path;
}

bool EffectImageStore::addEntry(int start, const QByteArray& path)
{
    return appendLoaded(start, fromIndexBytes(path));
}

bool EffectImageStore::appendLoaded(int start, const QString& path)
{
    // An index's pictures take the place of the built-in ones.
    releaseBuiltIn(defaultEffect_, isDefaultReleasePending_);
    // Both releases come before the load, so they happen even when the new picture fails;
    // loadDefaultImage and noEffectImage load theirs again on demand.
    releaseBuiltIn(noEffect_, isNoEffectReleasePending_);

    const qint64 freeBytes = platform::availableMemoryKb() * 1024;
    if (freeBytes < MinFreeBytes)
        return false;
    const QString full = fullPath(path);
    QImage image = readPicture(full);
    if (image.isNull()) {
        qCDebug(lcPlayer, "%s load error!", qUtf8Printable(platform::displayFileName(full)));
        return false;
    }
    const qint64 limit = freeBytes >= LargePictureFreeBytes ? LargeSideLimit : SmallSideLimit;
    const qint64 width = image.width();
    const qint64 height = image.height();
    // The area decides, not the sides: with limit 640 (409600 pixels) an 800x400 picture stays as
    // it is, while 1280x640 gets factor 0.5 and becomes 640x320. The 64-bit sides keep the product
    // from overflowing.
    if (width * height > limit * limit) {
        const double factor = std::min(double(limit) / double(width), double(limit) / double(height));
        // A very thin picture keeps at least one pixel across rather than vanishing.
        const int newWidth = std::max(1, int(double(width) * factor));
        const int newHeight = std::max(1, int(double(height) * factor));
        image = image.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    auto entry = std::make_unique<EffectImageEntry>();
    entry->image = toSixteenBits(image);
    entry->start = start;
    entry->path = path;
    entries_.push_back(std::move(entry));
    return true;
}

int EffectImageStore::bestEntry(int position) const
{
    // The entries need not be sorted, as all are looked at. The strict comparison keeps the first
    // of equal starts: with starts 0, 10, 10, 30 and position 12 the result is index 1. A negative
    // start is never chosen.
    int best = -1;
    int bestStart = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int start = entries_[i]->start;
        if (start <= position && start > bestStart) {
            best = int(i);
            bestStart = start;
        }
    }
    return best;
}

QImage* EffectImageStore::imageAt(int position, bool force)
{
    if (!indexRead_)
        readIndex();
    if (entries_.empty()) {
        if (currentImage_ == &defaultEffect_ && !force)
            return nullptr;
        QImage* image = loadDefaultImage();
        currentImage_ = image;
        return handOut(image, force ? Forced : Tracked);
    }
    const int best = bestEntry(position);
    QImage* image = best < 0 ? nullptr : &entries_[std::size_t(best)]->image;
    if (force)
        return image ? handOut(image, Forced) : nullptr;
    // When no entry starts early enough, currentImage_ stays as it was, so the picture shown
    // before still counts as current.
    if (!image || image == currentImage_)
        return nullptr;
    // Set before handOut, whose dropUnused spares a built-in picture for as long as it is the
    // current one.
    currentImage_ = image;
    return handOut(image, Tracked);
}

QString EffectImageStore::imagePathAt(int position) const
{
    const int best = bestEntry(position);
    return best < 0 ? QString() : fullPath(entries_[std::size_t(best)]->path);
}

QString EffectImageStore::relativeToSnqDir(const QString& path) const
{
    return !snqDir_.isEmpty() && path.startsWith(snqDir_) ? path.mid(snqDir_.size()) : path;
}

bool EffectImageStore::setFirstImage(const QString& path, int start)
{
    const QString relative = relativeToSnqDir(path);
    if (entries_.empty())
        return appendLoaded(start, relative);
    const QImage image = readPicture(fullPath(relative));
    if (image.isNull()) {
        qCDebug(lcPlayer, "%s load error!", qUtf8Printable(platform::displayFileName(fullPath(relative))));
        return false;
    }
    EffectImageEntry& first = *entries_.front();
    if (first.start == 0) {
        // The contents change inside the same QImage, so a pointer to it lent earlier now shows
        // the new picture.
        first.image = toSixteenBits(image);
        first.path = relative;
        return true;
    }
    auto entry = std::make_unique<EffectImageEntry>();
    entry->image = toSixteenBits(image);
    entry->start = start;
    entry->path = relative;
    entries_.insert(entries_.begin(), std::move(entry));
    return true;
}

bool EffectImageStore::writeIndex(const QString& key, bool force)
{
    // A key without a folder would put the index in whatever the current folder is.
    if (!key.startsWith(QLatin1Char('/')))
        return false;
    const QString folder = tuneFolder(key);
    const QString indexFolder = folder + QStringLiteral("snq/");
    const QString indexPath = indexPathOfTune(key);
    // By its bytes: the tune's folder may be named in Shift_JIS, which QDir::mkpath would change.
    platform::makeFolders(indexFolder);
    if (!force && platform::fileStatus(indexPath).kind != platform::FileKind::Missing)
        return true;

    QTextCodec* codec = indexCodec();
    QByteArray text = snqIndexHeader();
    // For the tune "/m/a/t.mp3", "/m/a/snq/x.png" is written as "x.png" and "/m/a/c.jpg" as
    // "../c.jpg"; in the index of "/m/b/u.mp3" both stay absolute. The "snq/" folder is tested
    // first because it lies inside the tune's folder, and "x.png" would otherwise become
    // "../snq/x.png".
    for (const std::unique_ptr<EffectImageEntry>& entry : entries_) {
        // A relative path is relative to this store's "snq/" folder; resolved first, it keeps
        // naming the same picture in the index of another tune.
        const QString full = entry->path.startsWith(QLatin1Char('/')) || snqDir_.isEmpty()
            ? entry->path
            : QDir::cleanPath(snqDir_ + entry->path);
        QString written = full;
        if (!indexFolder.isEmpty() && full.startsWith(indexFolder))
            written = full.mid(indexFolder.size());
        else if (!folder.isEmpty() && full.startsWith(folder))
            written = QStringLiteral("../") + full.mid(folder.size());
        const QByteArray bytes = codec ? codec->fromUnicode(written) : written.toUtf8();
        // fromUnicode puts a substitute for a character it cannot encode, and the line would then
        // name a different file; canEncode catches that.
        if ((codec && !codec->canEncode(written)) || !isWritableSnqPath(bytes)) {
            qWarning("effect picture left out of %s: its path cannot be written: %s",
                qUtf8Printable(platform::displayFileName(indexPath)),
                qUtf8Printable(platform::displayFileName(written)));
            continue;
        }
        text += formatSnqIndexLine(entry->start, bytes);
    }
    QString error;
    if (!platform::replaceFileContents(indexPath, text, &error)) {
        qWarning("%s", qUtf8Printable(error));
        return false;
    }
    return true;
}

bool EffectImageStore::saveIndex()
{
    // The list is written as it stands, without reading the index first, so the index must have
    // been read before; an empty list leaves only the header.
    return writeIndex(key_, true);
}

bool EffectImageStore::removeIndex()
{
    // Only the tune's own index is removed, never the folder index; the loaded entries stay in the
    // list.
    return QFile::remove(snqPath_);
}

QImage* EffectImageStore::loadDefaultImage()
{
    // Cancels a release still waiting, since the picture is wanted again. If the file does not
    // load, the pointer returned is still not null but leads to a null image, and the next call
    // tries again.
    isDefaultReleasePending_ = false;
    if (defaultEffect_.isNull())
        defaultEffect_ = loadBuiltInPicture(kDefaultEffectPicture);
    return &defaultEffect_;
}

QImage* EffectImageStore::defaultImage()
{
    return handOut(loadDefaultImage(), Forced);
}

QImage* EffectImageStore::noEffectImage()
{
    isNoEffectReleasePending_ = false;
    if (noEffect_.isNull()) {
        // If the default picture was the last one lent with force, it is only marked here; the
        // handOut below takes over that slot and dropUnused frees it, unless it is still current
        // or lent without force.
        releaseBuiltIn(defaultEffect_, isDefaultReleasePending_);
        noEffect_ = loadBuiltInPicture(kNoEffectPicture);
    }
    return handOut(&noEffect_, Forced);
}

QImage* EffectImageStore::handOut(QImage* image, HandOut kind)
{
    // The slot is overwritten before the clean-up, so the picture it held loses its protection and
    // the new one gains it.
    handedOut_[kind] = image;
    dropUnused();
    return image;
}

bool EffectImageStore::isHandedOut(const QImage* image) const
{
    return std::find(std::begin(handedOut_), std::end(handedOut_), image) != std::end(handedOut_);
}

void EffectImageStore::releaseBuiltIn(QImage& image, bool& isReleasePending)
{
    if (image.isNull())
        return;
    // The current picture is kept too, because imageAt compares against its address to hand out
    // the default picture only once. A marked picture is freed by a later dropUnused.
    if (isHandedOut(&image) || currentImage_ == &image)
        isReleasePending = true;
    else
        image = QImage();
}

void EffectImageStore::dropUnused()
{
    retired_.erase(
        std::remove_if(retired_.begin(), retired_.end(),
            [this](const std::unique_ptr<EffectImageEntry>& entry) { return !isHandedOut(&entry->image); }),
        retired_.end());
    if (isDefaultReleasePending_ && !isHandedOut(&defaultEffect_) && currentImage_ != &defaultEffect_) {
        defaultEffect_ = QImage();
        isDefaultReleasePending_ = false;
    }
    if (isNoEffectReleasePending_ && !isHandedOut(&noEffect_) && currentImage_ != &noEffect_) {
        noEffect_ = QImage();
        isNoEffectReleasePending_ = false;
    }
}
