// The effect pictures of one tune: each starts at a play position in seconds and stays until the
// next one starts. They are listed in the tune's index file (SnqIndexFormat.h), kept in the
// folder "snq" beside the tune: "<folder>/snq/<name up to its last '.'>.snq". When a tune has no
// index of its own, the index of its folder may stand in: "<parent>/snq/<folder name>.snq".
// Relative paths in either index are relative to the tune's "snq/" folder.
//
// GlobalObj holds one store for the tune that plays (it reads its index only while the effect
// display is active); each file information dialog holds its own (which always reads). The
// store also lends the two built-in pictures: the default effect picture (a tune without
// pictures) and the no-effect picture (the effect display switched off).
//
// Pictures handed out as pointers belong to the store; callers never free them. A picture stays
// valid for as long as it is the last one handed out by its kind of call (with force, or
// without), even when it leaves the list (a new tune, a cleared store) or is a built-in picture
// the store no longer needs; so a view that keeps the last picture it got never draws freed
// memory. It goes once something else has been handed out instead. Qt thread only.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct EffectImageEntry {
    QImage image; // at most 16 bits deep
    int start = 0; // play position in seconds from which it is shown
    QString path; // as written in the index: relative to the "snq/" folder, or absolute
};

class EffectImageStore {
public:
    // Below this much free memory no picture is loaded; below the larger figure pictures are
    // limited to a smaller area.
    static constexpr qint64 MinFreeBytes = 3145728;
    static constexpr qint64 LargePictureFreeBytes = 4194304;
    static constexpr int LargeSideLimit = 640;
    static constexpr int SmallSideLimit = 320;
    // Picture files larger than this are not read.
    static constexpr qint64 MaxPictureFileBytes = 64 << 20;

    // `alwaysRead`: read the index even while the effect display is not active.
    explicit EffectImageStore(bool alwaysRead);
    ~EffectImageStore();
    EffectImageStore(const EffectImageStore&) = delete;
    EffectImageStore& operator=(const EffectImageStore&) = delete;

    // Tells whether the effect display is active; without it a store that does not always read
    // takes the display for inactive.
    void setEffectActiveQuery(std::function<bool()> isEffectActive);

    // A new key empties the store and remembers the key, its index paths and whether the folder
    // index may stand in; the index itself is read by the first imageAt. The same key only
    // forgets the current picture, so that it is handed out again. Always true.
    bool loadIndex(const QString& key, bool folderIndexAllowed);
    // Empties the list, forgets the current picture and the key, clears the read and folder flags.
    void clear();
    void forgetCurrent();
    // Reads the index of the key (or of its folder when allowed and the tune has none), adding
    // each picture that loads; once per key. False when no index opens, and when the display is
    // inactive (and the store does not always read): the read is then tried again by the next
    // imageAt.
    bool readIndex();
    // Loads the picture at `path` (EUC-JP; relative to the "snq/" folder unless it starts with
    // "/") and appends it. False, adding nothing, with too little free memory or a picture that
    // does not load.
    bool addEntry(int start, const QByteArray& path);

    // The picture for a play position: the entry with the greatest start not above it (the first
    // of equal starts). With force, that picture (null when none starts early enough); without,
    // the picture only when it differs from the one handed out last (null otherwise). A tune
    // without pictures gets the default picture, without force only once. Reads the index first
    // when that has not been done for the key.
    QImage* imageAt(int position, bool force);
    // The full path of the picture imageAt would choose; empty when none. Reads nothing.
    QString imagePathAt(int position) const;

    // Puts a picture first: with an empty list it is added as addEntry does; else it replaces
    // the picture and path of a first entry starting at 0, or goes before the first entry.
    bool setFirstImage(const QString& path, int start);
    // The path without the "snq/" folder in front when it has it; else unchanged.
    QString relativeToSnqDir(const QString& path) const;

    // Writes the entries as the index of the tune `key` (creating its "snq" folder): each path
    // relative to that index's folder when inside it, "../" and the rest when inside the tune's
    // folder, else absolute. Without force an existing index is kept (true). A path the index
    // cannot carry (not EUC-JP, or holding a TAB or line feed) is left out with a warning. False
    // when the file cannot be written (an old index then stays as it was), and for a key that is
    // not an absolute path.
    bool writeIndex(const QString& key, bool force);
    bool saveIndex();
    bool removeIndex();

    QImage* defaultImage();
    // Loads the no-effect picture when needed (the default picture is no longer needed then).
    QImage* noEffectImage();

    QString key() const { return key_; }
    QString snqDir() const { return snqDir_; }
    QString snqPath() const { return snqPath_; }
    int entryCount() const { return int(entries_.size()); }
    const EffectImageEntry& entryAt(int index) const { return *entries_.at(std::size_t(index)); }

    // "<folder>/snq/<name up to its last '.'>.snq" for a tune; the folder index of the tune's
    // folder, "<parent>/snq/<folder name>.snq" (empty for a tune at the root).
    static QString indexPathOfTune(const QString& tunePath);
    static QString folderIndexPathOfTune(const QString& tunePath);

private:
    enum HandOut { Tracked, Forced, HandOutKinds };

    int bestEntry(int position) const;
    QImage* loadDefaultImage();
    bool appendLoaded(int start, const QString& path);
    QString fullPath(const QString& path) const;
    QImage* handOut(QImage* image, HandOut kind);
    bool isHandedOut(const QImage* image) const;
    void releaseBuiltIn(QImage& image, bool& isReleasePending);
    void dropUnused();

    std::vector<std::unique_ptr<EffectImageEntry>> entries_;
    // Entries that left the list while a view may still show them.
    std::vector<std::unique_ptr<EffectImageEntry>> retired_;
    const QImage* currentImage_ = nullptr;
    const QImage* handedOut_[HandOutKinds] = { nullptr, nullptr };
    QString snqDir_;
    QString snqPath_;
    QString key_;
    const bool alwaysRead_;
    bool folderIndexAllowed_ = false;
    bool indexRead_ = false;
    QImage defaultEffect_;
    QImage noEffect_;
    bool isDefaultReleasePending_ = false;
    bool isNoEffectReleasePending_ = false;
    std::function<bool()> isEffectActive_;
};
