// What the player knows about one tune (file, tags, coding, the user's attributes), and its
// effect picture: the user can choose or remove it and give it to the other tunes of the same
// artist, album, genre or folder. The dialog keeps its own effect store for the tune's index, apart
// from the player's; on OK it writes or removes the index and makes the player's store read again.
// Qt thread only; one exec() per dialog.
#pragma once

#include "player/core/EffectImageStore.h"

#include <QDialog>
#include <QSize>

class GlobalObj;
struct CodecInfo;
struct MediaInfo;
struct MusicInfo;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

class DlgInfo : public QDialog {
    Q_OBJECT
public:
    // The largest box a shown picture is fitted into, in pixels.
    static constexpr int ImageBoxWidth = 500;
    static constexpr int ImageBoxHeight = 200;

    // The records are read while the dialog is built; `media` must outlive the dialog. `music`
    // (none for a tune outside the library) gives the "Play info" page.
    // `global` (may be null) gives the screen scale, the library and plug-ins for the tunes that
    // share the picture, and the effect pictures to drop after a change.
    DlgInfo(GlobalObj* global, const MediaInfo& media, const CodecInfo& codec, const MusicInfo* music,
        QWidget* parent = nullptr);
    ~DlgInfo() override;

    // Writes (or removes) the tune's index when its picture was changed, then gives the picture
    // to the same tunes when asked. A write or removal that fails keeps the dialog open.
    void accept() override;

    // The picture's size fitted into the image box with its aspect kept: wider than 2.5 : 1 it
    // takes the box's width, else its height (whole pixels, one at least).
    static QSize fittedImageSize(const QSize& image);
    // The file name as the head of the dialog shows it: cut to a display width of 40 with "..."
    // after it.
    static QString shownFileName(const QString& fileName);

    const EffectImageStore& effectStore() const { return store_; }

public slots:
    // Asks for a picture file and puts it first in the tune's list (message 23 when it cannot be
    // read).
    void slotRef();
    void slotRemove();

private:
    QWidget* buildFilePage(const MediaInfo& media, const CodecInfo& codec);
    QWidget* buildPlayPage(const MusicInfo& music);
    QWidget* buildImagePage();
    bool showImage(const QImage* image);
    void setImageControlsEnabled(bool on);
    // False when a write failed (the user has been told).
    bool giveImageToSameTunes(int kind, bool overwrite);

    GlobalObj* const global_;
    const MediaInfo& media_;
    EffectImageStore store_ { true };
    QTabWidget* tabs_ = nullptr;
    QLabel* imageLabel_ = nullptr;
    QGroupBox* noImage_ = nullptr;
    QPushButton* btnRef_ = nullptr;
    QPushButton* btnDel_ = nullptr;
    QCheckBox* sameCheck_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QComboBox* scopeCombo_ = nullptr;
    bool changed_ = false;
    bool removed_ = false;
    bool hadImage_ = false;
};
