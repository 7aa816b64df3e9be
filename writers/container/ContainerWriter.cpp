/*
 * Turns a JSON manifest into a ContainerPlan and a plan into the bytes of a container. Builder
 * writes a fixed header, then the entries, then the blocks that point back at them, and last the
 * information block. The header's two block offsets are written as zeros and patched once the
 * blocks' places are known. Below kVolumeVersion one directory lists the entries; from that
 * version on they are grouped into volumes, each with its own directory, and a volume list points
 * at those. Damage switches are looked up at the point where the field they spoil is written.
 */
#include "writers/container/ContainerWriter.h"

#include "reader/structured/container/ContainerDigest.h"
#include "reader/structured/container/EntryHeaderLayout.h"
#include "writers/container/MainDocumentWriter.h"
#include "writers/container/SoundEntries.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <cstring>

namespace {

// One row of the table that both checks the plan's switches and prints the help.
struct DamageSwitch {
    const char* name;
    // A leading =NAME or =N shows the value the switch takes; the others count by their presence
    // alone.
    const char* help;
};

// A new switch needs a row here as well as the code that acts on it, since build() refuses a name
// it does not find in this table.
const DamageSwitch kDamageSwitches[] = {
    { "directory-digest", "flips a byte of the directory block's digest" },
    { "volume-list-digest", "flips a byte of the volume list's digest" },
    { "info-digest", "flips a byte of the information block's digest" },
    { "entry-data", "=NAME flips the first data byte of the entry after its digest is taken" },
    { "entry-tag", "=NAME spoils the tag byte of the entry" },
    { "entry-digest-kind", "=NAME writes digest kind 7 into the entry's header block" },
    { "stored-size", "=NAME writes a stored size one above the entry's data length" },
    { "data-length", "=NAME:VALUE writes VALUE as the entry's data length in the directory" },
    { "spare-directory-byte", "adds one byte after the last directory record" },
    { "reserved-length", "makes the two reserved strings 21 bytes long together" },
    { "hash-kind", "writes hash kind 1 into the volume list" },
    { "volume-count", "writes one more entry into the first volume record than its directory has" },
    { "volume-entries", "=N writes N as the entry count of the first volume record" },
};

void putBe16(QByteArray& out, std::uint32_t v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

// High half first, so 0x01020304 becomes the bytes 01 02 03 04.
void putBe32(QByteArray& out, std::uint32_t v)
{
    putBe16(out, v >> 16);
    putBe16(out, v & 0xFFFF);
}

// Overwrites four bytes already in `out`, which is how build() fills in the offsets it wrote as
// zeros; at + 4 must not pass the end.
void setBe32(QByteArray& out, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// The count takes 16 bits, so a text may have at most 65535 bytes.
void putCounted(QByteArray& out, const QByteArray& text)
{
    putBe16(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

void putDigestField(QByteArray& out, const DigestField& field)
{
    out.append(char(field.kind));
    out.append(reinterpret_cast<const char*>(field.bytes), kDigestBytes);
}

DigestField digestOf(std::uint8_t kind, const QByteArray& data)
{
    return computeDigest(
        kind, reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()));
}

// A framed block: tag, length, payload, digest field, 7 reserved bytes.
QByteArray block(std::uint8_t tag, const QByteArray& payload, const DigestField& digest, bool damageDigest)
{
    QByteArray out;
    out.append(char(tag));
    putBe32(out, static_cast<std::uint32_t>(payload.size() + 28));
    out.append(payload);
    // The damage goes into a copy of the finished digest, so the payload stays as it was and the
    // two no longer agree.
    DigestField field = digest;
    if (damageDigest)
        field.bytes[0] ^= 0x5A;
    putDigestField(out, field);
    out.append(QByteArray(7, '\0'));
    return out;
}

// Gives the version as hundredths, so that it can be compared as an integer: "2.10" becomes 210.
// Adding 0.5 rounds, as a product just below the whole number would otherwise be cut to 209. Text
// that is not a number gives 0.
int versionValue(const QByteArray& version)
{
    return static_cast<int>(version.toDouble() * 100.0 + 0.5);
}

// What follows the last dot: "a.b.png" gives "png", while "a" and "a." both give an empty
// extension, which forms a group of its own in a container with volumes.
QByteArray extensionOf(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0 || dot + 1 >= name.size())
        return QByteArray();
    return name.mid(dot + 1);
}

// Ties a planned entry to where it landed, so that a directory written later can point at it.
struct PlacedEntry {
    const ContainerEntryPlan* plan;
    // Offset from the container's start to the entry's tag byte, not to its data.
    std::uint32_t headerOffset;
    std::uint32_t dataLength;
};

// Holds the plan by reference, so the plan must outlive the builder and stay unchanged while it
// works.
class Builder {
public:
    Builder(const ContainerPlan& plan)
        : plan_(plan)
        , version_(versionValue(plan.version))
    {
    }

    QByteArray build(QString* error);

private:
    // Only the switch's presence counts here; its value is ignored.
    bool damaged(const char* name) const { return plan_.damage.count(name) != 0; }
    // True only when the switch's value is exactly this entry's name, so one plan can spoil one
    // entry per switch.
    bool damagedFor(const char* name, const QByteArray& entry) const
    {
        const auto it = plan_.damage.find(name);
        return it != plan_.damage.end() && it->second == entry;
    }

    QByteArray entryBytes(const ContainerEntryPlan& entry) const;
    QByteArray directoryPayload(const std::vector<PlacedEntry>& placed) const;
    QByteArray infoPayload() const;

    const ContainerPlan& plan_;
    int version_;
};

// Writes one entry from its tag to its data. The digest is taken from the plan's data before any
// damage, so a flipped data byte or a changed digest kind disagrees with it.
QByteArray Builder::entryBytes(const ContainerEntryPlan& entry) const
{
    QByteArray out;
    out.append(char(damagedFor("entry-tag", entry.name) ? 0x21 : kEntryTag));
    putBe32(out, 0);
    QByteArray headerBlock(entryHeaderBlockBytes(version_), '\0');
    DigestField digest
        = computeEntryDigest(entry.digestKind, reinterpret_cast<const std::uint8_t*>(entry.data.constData()),
            static_cast<std::size_t>(entry.data.size()));
    // Only the kind changes; the digest bytes stay those of the kind the plan asked for.
    if (damagedFor("entry-digest-kind", entry.name))
        digest.kind = 7;
    headerBlock[kEntryDigestOffsetInBlock] = char(digest.kind);
    std::memcpy(headerBlock.data() + kEntryDigestOffsetInBlock + 1, digest.bytes, kDigestBytes);
    out.append(headerBlock);
    // Containers with volumes have no stored size before the data, so the stored-size switch has
    // no effect on them.
    if (version_ < kVolumeVersion)
        putBe32(out,
            static_cast<std::uint32_t>(entry.data.size())
                + (damagedFor("stored-size", entry.name) ? 1u : 0u));
    QByteArray data = entry.data;
    // An empty entry has no first byte to flip and is written as it is.
    if (damagedFor("entry-data", entry.name) && !data.isEmpty())
        data[0] = char(data[0] ^ 0x01);
    out.append(data);
    return out;
}

// Builds the records for the whole container or for one volume. Its damage is applied before the
// caller takes the digest, so the block's digest still matches and only the contents are wrong.
QByteArray Builder::directoryPayload(const std::vector<PlacedEntry>& placed) const
{
    QByteArray payload;
    putBe32(payload, static_cast<std::uint32_t>(placed.size()));
    const auto lengthDamage = plan_.damage.find("data-length");
    for (const PlacedEntry& entry : placed) {
        const QByteArray& name = entry.plan->name;
        std::uint32_t dataLength = entry.dataLength;
        if (lengthDamage != plan_.damage.end()) {
            const QList<QByteArray> parts = lengthDamage->second.split(':');
            // Exactly two parts are needed, so an entry whose name holds a colon cannot be chosen.
            // Base 0 accepts both 16 and 0x10; a value that is not a number gives 0.
            if (parts.size() == 2 && parts[0] == name)
                dataLength = static_cast<std::uint32_t>(parts[1].toULongLong(nullptr, 0));
        }
        payload.append(char(0x11));
        // Counts the bytes after this length: 2 for the name's count, the name, then 1 + 2 + 4 + 4
        // + 1. A name of 5 bytes gives 19.
        putBe32(payload, static_cast<std::uint32_t>(name.size() + 14));
        putCounted(payload, name);
        payload.append(char(0x01));
        putBe16(payload, 0);
        putBe32(payload, dataLength);
        putBe32(payload, entry.headerOffset);
        payload.append(char(0));
    }
    // The byte lies inside the payload but outside the record count. With volumes, the directory
    // of each volume gets one.
    if (damaged("spare-directory-byte"))
        payload.append(char(0));
    return payload;
}

// The fields present depend on the version: the format name needs 2.00 and text4 needs 1.10. In an
// older container they are left out without an error.
QByteArray Builder::infoPayload() const
{
    QByteArray payload;
    putCounted(payload, plan_.id);
    putCounted(payload, plan_.text1);
    putCounted(payload, plan_.text2);
    putCounted(payload, plan_.text3);
    if (version_ >= 200)
        putCounted(payload, plan_.formatName);
    // A 1 byte announces text4 and a 0 byte ends the payload; without text4 the 0 stands alone.
    if (version_ >= 110 && !plan_.text4.isEmpty()) {
        payload.append(char(1));
        putCounted(payload, plan_.text4);
        payload.append(char(0));
    } else {
        payload.append(char(0));
    }
    return payload;
}

// Entries, directories, volume list and information block are appended in that order, and each
// offset is read from out.size() just before its block is added. Nothing may be inserted earlier
// in `out` afterwards, or the recorded offsets would be wrong.
QByteArray Builder::build(QString* error)
{
    // Checked before any byte is written: a misspelt switch would otherwise give an undamaged
    // container that a test takes for a damaged one.
    for (const auto& item : plan_.damage) {
        const QByteArray& name = item.first;
        const bool known = std::any_of(std::begin(kDamageSwitches), std::end(kDamageSwitches),
            [&](const DamageSwitch& s) { return name == s.name; });
        if (!known) {
            if (error)
                *error = QStringLiteral("unknown damage switch: %1").arg(QString::fromUtf8(name));
            return QByteArray();
        }
    }
    const int length1 = 12;
    // The two reserved strings make 12 + 8 = 20 bytes together, or 12 + 9 = 21 with the damage.
    // The second is written just before the information block.
    const int length2 = damaged("reserved-length") ? 9 : 8;

    QByteArray out;
    // Magic and version are cut or padded to 4 bytes each, which keeps the later header fields in
    // place: the directory offset at byte 9, the information offset at 13 and the first entry at
    // 30.
    out.append(plan_.magic.left(4).leftJustified(4, ' '));
    out.append(plan_.version.left(4).leftJustified(4, '0'));
    out.append(char(0));
    const qsizetype directoryOffsetAt = out.size();
    putBe32(out, 0);
    const qsizetype infoOffsetAt = out.size();
    putBe32(out, 0);
    out.append(char(length1));
    out.append(QByteArray(length1, '\0'));

    // Entries come first: a directory may only point backwards.
    std::vector<const ContainerEntryPlan*> order;
    // The pointers refer to the plan's own entries, which do not move during the build.
    for (const ContainerEntryPlan& entry : plan_.entries)
        order.push_back(&entry);

    // A run of at most 255 entries of one extension, in hash order.
    struct Volume {
        // Index into `extensions`, which keeps the order in which they first appear in the plan.
        int extension;
        std::uint8_t hashLow;
        std::uint8_t hashHigh;
        std::vector<const ContainerEntryPlan*> entries;
    };
    std::vector<QByteArray> extensions;
    std::vector<Volume> volumes;
    if (version_ >= kVolumeVersion) {
        // Group by extension, sort by name hash, and cut into volumes of at most 255 entries.
        for (const ContainerEntryPlan* entry : order) {
            const QByteArray extension = extensionOf(entry->name);
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(extension);
        }
        for (std::size_t e = 0; e < extensions.size(); ++e) {
            std::vector<const ContainerEntryPlan*> group;
            for (const ContainerEntryPlan* entry : order) {
                if (extensionOf(entry->name) == extensions[e])
                    group.push_back(entry);
            }
            auto hashOf = [](const ContainerEntryPlan* entry) {
                return bvfNameHash(entry->name.constData(), static_cast<std::size_t>(entry->name.size()));
            };
            // Stable, so entries of equal hash keep the plan's order and the same plan gives the
            // same bytes.
            std::stable_sort(
                group.begin(), group.end(), [&](const ContainerEntryPlan* a, const ContainerEntryPlan* b) {
                    return hashOf(a) < hashOf(b);
                });
            // The limit lets the entry count fit its single byte: 600 entries of one extension
            // make volumes of 255, 255 and 90.
            for (std::size_t start = 0; start < group.size(); start += 255) {
                Volume volume { static_cast<int>(e), 0, 0, {} };
                const std::size_t end = std::min(group.size(), start + 255);
                volume.entries.assign(group.begin() + static_cast<std::ptrdiff_t>(start),
                    group.begin() + static_cast<std::ptrdiff_t>(end));
                // The group is sorted, so its first and last entries hold the lowest and highest
                // hash of the volume.
                volume.hashLow = hashOf(volume.entries.front());
                volume.hashHigh = hashOf(volume.entries.back());
                volumes.push_back(volume);
            }
        }
        // The entries' data is written in the order of the volumes' directories, not in that of
        // the plan.
        order.clear();
        for (const Volume& volume : volumes)
            order.insert(order.end(), volume.entries.begin(), volume.entries.end());
    }

    // Keyed by the entry's address and not its name, so two entries of the same name keep their
    // own offsets.
    std::map<const ContainerEntryPlan*, PlacedEntry> placed;
    for (const ContainerEntryPlan* entry : order) {
        placed[entry] = PlacedEntry { entry, static_cast<std::uint32_t>(out.size()),
            static_cast<std::uint32_t>(entry->data.size()) };
        out.append(entryBytes(*entry));
    }

    if (version_ < kVolumeVersion) {
        std::vector<PlacedEntry> records;
        for (const ContainerEntryPlan* entry : order)
            records.push_back(placed[entry]);
        const QByteArray payload = directoryPayload(records);
        DigestField digest;
        digest.kind = plan_.directoryDigestKind;
        // For kDigestCrc only the kind is set here and no digest is computed from the payload; the
        // directories of volumes are digested for whatever kind is set.
        if (digest.kind != kDigestCrc)
            digest = digestOf(digest.kind, payload);
        // Taken before the block is appended, so the header points at the block's tag byte.
        setBe32(out, directoryOffsetAt, static_cast<std::uint32_t>(out.size()));
        out.append(block(0x10, payload, digest, damaged("directory-digest")));
    } else {
        // Runs parallel to `volumes`: the directories go out first, and the volume list then
        // points back at them by index.
        std::vector<std::uint32_t> directoryOffsets;
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            std::vector<PlacedEntry> records;
            for (const ContainerEntryPlan* entry : volumes[v].entries)
                records.push_back(placed[entry]);
            const QByteArray payload = directoryPayload(records);
            directoryOffsets.push_back(static_cast<std::uint32_t>(out.size()));
            // Only the first volume's directory is spoiled; a plan without entries has no volume,
            // and the switch then changes nothing.
            out.append(block(0x10, payload, digestOf(plan_.directoryDigestKind, payload),
                v == 0 && damaged("directory-digest")));
        }
        QByteArray payload;
        putBe16(payload, static_cast<std::uint32_t>(extensions.size()));
        for (const QByteArray& extension : extensions)
            putCounted(payload, extension);
        payload.append(char(damaged("hash-kind") ? 1 : 0));
        putBe16(payload, static_cast<std::uint32_t>(volumes.size()));
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            std::size_t count = volumes[v].entries.size();
            if (v == 0 && damaged("volume-count"))
                count += 1;
            // Applied after volume-count, so this value wins when both switches are set.
            if (v == 0 && damaged("volume-entries"))
                count = plan_.damage.at("volume-entries").toUInt();
            payload.append(char(volumes[v].extension));
            payload.append(char(count));
            putBe32(payload, directoryOffsets[v]);
            payload.append(char(volumes[v].hashLow));
            payload.append(char(volumes[v].hashHigh));
        }
        // The same header field that holds the directory's offset in older versions points at the
        // volume list here.
        setBe32(out, directoryOffsetAt, static_cast<std::uint32_t>(out.size()));
        out.append(block(
            0x12, payload, digestOf(plan_.volumeListDigestKind, payload), damaged("volume-list-digest")));
    }
    out.append(char(length2));
    out.append(QByteArray(length2, '\0'));

    const QByteArray info = infoPayload();
    setBe32(out, infoOffsetAt, static_cast<std::uint32_t>(out.size()));
    out.append(block(0x00, info, digestOf(plan_.infoDigestKind, info), damaged("info-digest")));
    return out;
}

// A missing key or a value that is not a JSON string gives an empty text, so a version written as
// a bare number in the manifest reads as empty.
QByteArray textField(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toUtf8();
}

} // namespace

// Prints one line per row of the table that build() checks against, so the help lists just the
// accepted names.
QString containerDamageHelp()
{
    QString help;
    for (const DamageSwitch& s : kDamageSwitches)
        help += QStringLiteral("  %1 %2\n").arg(QLatin1String(s.name), QLatin1String(s.help));
    return help;
}

QByteArray buildContainer(const ContainerPlan& plan, QString* error)
{
    Builder builder(plan);
    return builder.build(error);
}

// Fills the plan from its defaults and returns false at the first problem. The plan may be partly
// filled by then, so callers should use it only after true.
bool containerPlanFromManifest(const QJsonObject& manifest, const QString& baseDir, ContainerPlan* plan,
    QString* error, const GeneratedDocumentMaker& makeGenerated)
{
    // Returns false so that a caller can set the message and leave in one statement.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    *plan = ContainerPlan {};
    // The key is tested first because textField would replace the default with an empty text;
    // magic, id and format are treated alike.
    if (manifest.contains(QLatin1String("version")))
        plan->version = textField(manifest, "version");
    // With anyVersion set any text passes, and build() then picks the layout from its numeric
    // value.
    if (plan->version != "2.00" && plan->version != "2.10" && plan->version != "2.20"
        && !manifest.value(QLatin1String("anyVersion")).toBool())
        return fail(QStringLiteral("version must be 2.00, 2.10 or 2.20"));
    if (manifest.contains(QLatin1String("magic")))
        plan->magic = textField(manifest, "magic");
    const QJsonObject digests = manifest.value(QLatin1String("digests")).toObject();
    plan->directoryDigestKind = static_cast<std::uint8_t>(digests.value(QLatin1String("directory")).toInt(0));
    plan->infoDigestKind = static_cast<std::uint8_t>(digests.value(QLatin1String("info")).toInt(0));
    plan->volumeListDigestKind = static_cast<std::uint8_t>(digests.value(QLatin1String("volumes")).toInt(0));
    // The default for entries that name no digest of their own, and for the main document further
    // down.
    const int entryKind = digests.value(QLatin1String("entries")).toInt(0);

    const QJsonObject info = manifest.value(QLatin1String("info")).toObject();
    if (info.contains(QLatin1String("id")))
        plan->id = textField(info, "id");
    plan->text1 = textField(info, "text1");
    plan->text2 = textField(info, "text2");
    plan->text3 = textField(info, "text3");
    plan->text4 = textField(info, "text4");
    if (info.contains(QLatin1String("format")))
        plan->formatName = textField(info, "format");

    const QJsonArray entries = manifest.value(QLatin1String("entries")).toArray();
    // An item that is not an object reads as an empty one and is refused for its missing name.
    for (const QJsonValue& value : entries) {
        const QJsonObject object = value.toObject();
        ContainerEntryPlan entry;
        entry.name = textField(object, "name");
        if (entry.name.isEmpty())
            return fail(QStringLiteral("an entry has no name"));
        entry.digestKind = static_cast<std::uint8_t>(object.value(QLatin1String("digest")).toInt(entryKind));
        // The first source found wins, in the order file, base64, sound, text. An entry with none
        // of them gets empty data and is still accepted.
        if (object.contains(QLatin1String("file"))) {
            QString path = object.value(QLatin1String("file")).toString();
            // Only a leading slash marks a path as absolute; other paths are joined to baseDir.
            if (!path.startsWith(QLatin1Char('/')))
                path = baseDir + QLatin1Char('/') + path;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
            entry.data = file.readAll();
        } else if (object.contains(QLatin1String("base64"))) {
            entry.data = QByteArray::fromBase64(textField(object, "base64"));
        } else if (object.contains(QLatin1String("sound"))) {
            QString soundError;
            entry.data = makeMp3Sound(
                soundEntryPlanFromJson(object.value(QLatin1String("sound")).toObject()), &soundError);
            // Empty data is how a failed sound shows itself here, unlike the other sources, where
            // empty data is accepted.
            if (entry.data.isEmpty())
                return fail(QString::fromUtf8(entry.name) + QStringLiteral(": ") + soundError);
        } else {
            entry.data = textField(object, "text");
        }
        plan->entries.push_back(entry);
    }
    const QJsonObject damage = manifest.value(QLatin1String("damage")).toObject();
    // Values must be JSON strings: a bare number becomes an empty value, which volume-entries
    // reads as 0. Names are not checked here but in build().
    for (auto it = damage.begin(); it != damage.end(); ++it)
        plan->damage[it.key().toUtf8()] = it.value().toString().toUtf8();

    // Comes last, so addMainDocument receives a plan that already holds the manifest's own entries
    // and damage.
    if (manifest.contains(QLatin1String("document"))) {
        const QJsonObject document = manifest.value(QLatin1String("document")).toObject();
        MainDocumentPlan documentPlan;
        if (!mainDocumentPlanFromJson(document, baseDir, &documentPlan, error, makeGenerated))
            return false;
        // Set only when the manifest gives the document no digest of its own, so that it follows
        // the entries' default.
        if (!document.contains(QLatin1String("digest")))
            documentPlan.digestKind = static_cast<std::uint8_t>(entryKind);
        if (!addMainDocument(documentPlan, plan, error))
            return false;
    }
    return true;
}
