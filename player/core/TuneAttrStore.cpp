// The attribute store's records, its play counting and the snapshot header line.
#include "player/core/TuneAttrStore.h"

#include <QByteArray>
#include <QDateTime>

#include <limits>

namespace {

// Reads the header's numbers from Latin-1 bytes, one after another.
class HeaderScanner {
public:
    explicit HeaderScanner(const QByteArray& text)
        : text_(text)
    {
    }

    // Every number after the first follows one separator character, whatever it is.
    bool skipSeparator()
    {
        // No separator stands before the first number, so that call passes without moving and only
        // clears the flag.
        if (isFirst_) {
            isFirst_ = false;
            return true;
        }
        if (pos_ >= text_.size())
            return false;
        // The character is not looked at, so "5x7" reads as 5 and 7 just as "5\t7" does.
        ++pos_;
        return true;
    }

    // On false `value` is left as it was. The limit worked out below needs a negative `min` and a
    // `max` that is not negative.
    bool readSigned(qint64 min, qint64 max, qint64& value)
    {
        if (!skipSeparator())
            return false;
        skipSpace();
        bool isNegative = false;
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+'))
            isNegative = text_[pos_++] == '-';
        quint64 magnitude = 0;
        // Adding 1 before negating keeps the negation within range even for the lowest qint64. For
        // a `min` of -2147483648 the limit becomes 2147483647 + 1 = 2147483648.
        const quint64 limit = isNegative ? quint64(-(min + 1)) + 1 : quint64(max);
        if (!readDigits(limit, magnitude))
            return false;
        // The negative value is built from magnitude - 1 so that no step overflows: 2147483648
        // gives -2147483647 - 1. Zero is handled apart, since 0 - 1 would wrap in unsigned
        // arithmetic ("-0" reads as 0).
        if (!isNegative)
            value = qint64(magnitude);
        else
            value = magnitude == 0 ? 0 : -qint64(magnitude - 1) - 1;
        return true;
    }

    // A minus sign is no digit and makes the read fail. The digits go straight into `value`, so
    // after a false it may hold part of a number and must not be used.
    bool readUnsigned(quint64& value)
    {
        if (!skipSeparator())
            return false;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '+')
            ++pos_;
        return readDigits(std::numeric_limits<quint64>::max(), value);
    }

private:
    void skipSpace()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || (text_[pos_] >= '\t' && text_[pos_] <= '\r')))
            ++pos_;
    }

    // At least one digit; false when there is none or the value passes `limit`.
    bool readDigits(quint64 limit, quint64& value)
    {
        const qsizetype start = pos_;
        value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            const quint64 digit = quint64(text_[pos_] - '0');
            // Tested before multiplying, so `value` itself cannot overflow. With a limit of
            // 2147483647 and 214748364 read so far, a digit 7 passes (2147483640 / 10 = 214748364)
            // while an 8 fails (2147483639 / 10 = 214748363). The subtraction needs a limit of at
            // least 9, which both readers give here.
            if (value > (limit - digit) / 10)
                return false;
            value = value * 10 + digit;
            ++pos_;
        }
        return pos_ > start;
    }

    // Held by value because parseHeader() passes a temporary, which a reference would outlive.
    const QByteArray text_;
    qsizetype pos_ = 0;
    bool isFirst_ = true;
};

} // namespace

// All ten fields take part; a field added to the snapshot has to be added here too, or a change in
// it goes unnoticed.
bool StorageSnapshot::operator==(const StorageSnapshot& other) const
{
    return countInternal == other.countInternal && countWmp == other.countWmp && countCf == other.countCf
        && countSd == other.countSd && countOther == other.countOther && freeInternal == other.freeInternal
        && freeCf == other.freeCf && freeSd == other.freeSd && isCfPresent == other.isCfPresent
        && isSdPresent == other.isSdPresent;
}

unsigned char TuneAttrStore::storableRate(qint64 rate)
{
    // Clamped in 64 bits before narrowing: 300 becomes 5, where a cast first would make it 44, and
    // -1 becomes 0.
    return static_cast<unsigned char>(qBound(qint64(0), rate, qint64(MaxRate)));
}

QString TuneAttrStore::storableComment(QString comment)
{
    // Replaced one for one, so the length stays and a CR LF pair becomes two blanks.
    for (QChar& c : comment) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return comment;
}

// The context is not owned; it has to outlive the store's use of it in notePlayed().
TuneAttrStore::TuneAttrStore(TuneAttrContext* context)
    : context_(context)
{
}

MusicInfo* TuneAttrStore::get(const QString& path)
{
    auto it = records_.find(path);
    return it == records_.end() ? nullptr : &it->second;
}

const MusicInfo* TuneAttrStore::get(const QString& path) const
{
    auto it = records_.find(path);
    return it == records_.end() ? nullptr : &it->second;
}

void TuneAttrStore::set(const QString& path, const MusicInfo& info)
{
    auto it = records_.find(path);
    if (it == records_.end())
        it = records_.emplace(path, MusicInfo()).first;
    // Written field by field into the node, so pointers from get() see the new values, and `info`
    // may be the very record being set.
    MusicInfo& record = it->second;
    record.playCount = info.playCount;
    record.lastPlayDate = info.lastPlayDate;
    record.rate = storableRate(info.rate);
    record.comment = storableComment(info.comment);
}

void TuneAttrStore::remove(const QString& path)
{
    records_.erase(path);
}

void TuneAttrStore::clear()
{
    records_.clear();
}

void TuneAttrStore::notePlayed(const QString& path)
{
    if (!context_ || !context_->isLibraryTune(path))
        return;
    // The clock's seconds in 32 unsigned bits: right until 2106.
    const auto now = static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
    if (MusicInfo* record = get(path)) {
        // At the largest int the count stays put, since a further increment would overflow; the
        // play date still moves on.
        if (record->playCount < std::numeric_limits<int>::max())
            ++record->playCount;
        record->lastPlayDate = now;
    } else {
        MusicInfo first;
        first.playCount = 1;
        first.lastPlayDate = now;
        set(path, first);
    }
    // Comes after the record is updated, so that a repaint reading it finds the new values.
    context_->refreshTuneItem(path);
}

QString TuneAttrStore::headerText() const
{
    const StorageSnapshot& s = snapshot_;
    // The casts match each argument to its conversion, which a variadic call does not do itself. A
    // fresh snapshot gives five times -1, then five times 0.
    return QString::asprintf("%ld\t%ld\t%ld\t%ld\t%ld\t%llu\t%llu\t%llu\t%d\t%d", long(s.countInternal),
        long(s.countWmp), long(s.countCf), long(s.countSd), long(s.countOther),
        static_cast<unsigned long long>(s.freeInternal), static_cast<unsigned long long>(s.freeCf),
        static_cast<unsigned long long>(s.freeSd), s.isCfPresent ? 1 : 0, s.isSdPresent ? 1 : 0);
}

void TuneAttrStore::parseHeader(const QString& line)
{
    HeaderScanner scanner(line.toLatin1());
    StorageSnapshot& s = snapshot_;
    const qint64 countMin = std::numeric_limits<qint32>::min();
    const qint64 countMax = std::numeric_limits<qint32>::max();
    // Both arrays follow the order in which headerText() writes the fields; the two must change
    // together.
    qint32* const counts[] = { &s.countInternal, &s.countWmp, &s.countCf, &s.countSd, &s.countOther };
    quint64* const sizes[] = { &s.freeInternal, &s.freeCf, &s.freeSd };
    // Cleared up front because each failed read below returns at once.
    s.isCfPresent = false;
    s.isSdPresent = false;
    for (qint32* count : counts) {
        qint64 value = 0;
        if (!scanner.readSigned(countMin, countMax, value))
            return;
        *count = qint32(value);
    }
    for (quint64* size : sizes) {
        // Read into a local first, so the digits of a number that turns out too large do not reach
        // the snapshot.
        quint64 value = 0;
        if (!scanner.readUnsigned(value))
            return;
        *size = value;
    }
    const qint64 intMin = std::numeric_limits<int>::min();
    const qint64 intMax = std::numeric_limits<int>::max();
    qint64 flag = 0;
    // A flag outside the int range counts as unreadable and leaves its presence false.
    if (!scanner.readSigned(intMin, intMax, flag))
        return;
    s.isCfPresent = flag != 0;
    if (!scanner.readSigned(intMin, intMax, flag))
        return;
    s.isSdPresent = flag != 0;
}
