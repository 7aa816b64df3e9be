// The file information dialog: its pages, the choice of the effect picture and the writes on OK.
#include "player/ui/dialogs/info/DlgInfo.h"

#include "player/ui/dialogs/info/SameTunes.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/SystemHelpers.h"
#include "plugins/api/MediaInfo.h"

#include "platform/LocalFiles.h"
#include "platform/widgets/BusyDialog.h"
#include "platform/widgets/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Display cells of the file name in the head and of the room kept for "..." when it is cut.
constexpr int FileNameWidth = 40;
constexpr int FileNameTailWidth = 3;
// Pictures much wider than high are fitted by width.
constexpr double WideAspect = 2.5;
// What lies beside the picture across the dialog: the dialog's, the tabs' and the page's margins.
constexpr int ImagePageMarginsPx = 60;

int screenScale(const GlobalObj* global)
{
    return global ? qMax(1, global->resolutionScale) : 1;
}

// A date and time as the desktop writes it short, in local time.
QString dateString(const QDateTime& time)
{
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

QLabel* valueLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The picture-file filter: every format this build can read.
QString imageFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QObject::tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

DlgInfo::DlgInfo(GlobalObj* global, const MediaInfo& media, const CodecInfo& codec, const MusicInfo* music,
    QWidget* parent)
    : QDialog(parent)
    , global_(global)
    , media_(media)
{
    setModal(true);
    setWindowTitle(tr("File Information"));
    const int scale = screenScale(global_);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("documentIcon"));
    QIcon documentIcon = QFileIconProvider().icon(media.fileInfo);
    if (documentIcon.isNull())
        documentIcon = style()->standardIcon(QStyle::SP_FileIcon);
    icon->setPixmap(documentIcon.pixmap(32 * scale, 32 * scale));
    head->addWidget(icon);
    head->addWidget(valueLabel(shownFileName(platform::displayFileName(media.fileInfo.fileName())),
                        "fileNameLabel", this),
        1);
    layout->addLayout(head);
    layout->addSpacing(2 * scale);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("TabWidget2"));
    // Each page scrolls where the screen is too small for it.
    tabs_->addTab(platform::scrollingPage(buildFilePage(media, codec)), tr("File info"));
    if (music)
        tabs_->addTab(platform::scrollingPage(buildPlayPage(*music)), tr("Play info"));
    tabs_->addTab(platform::scrollingPage(buildImagePage()), tr("Effect image"));
    layout->addWidget(tabs_, 1);

    // The handheld's dialogs had OK in their title bar; a desktop window needs the buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgInfo::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgInfo::reject);
    layout->addWidget(buttons);

    // Only the tune's own index: a folder's index standing in is not this tune's to remove.
    store_.loadIndex(media.fileInfo.filePath(), false);
    const QImage* image = store_.imageAt(0, true);
    hadImage_ = !store_.imagePathAt(0).isEmpty() && showImage(image);
    if (!hadImage_)
        showImage(nullptr);
    setImageControlsEnabled(hadImage_);
    // As large as the pages ask for (the screen then takes off what it has no room for).
    resize(QSize(240 * scale, 200 * scale).expandedTo(sizeHint()));
}

DlgInfo::~DlgInfo() = default;

QString DlgInfo::shownFileName(const QString& fileName)
{
    const int cut = cutPositionForWidth(fileName, FileNameWidth, FileNameTailWidth);
    return cut < 0 ? fileName : fileName.left(cut) + QStringLiteral("...");
}

QWidget* DlgInfo::buildFilePage(const MediaInfo& media, const CodecInfo& codec)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("fileInfoPage"));
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](const QString& label, const QString& value, const char* name) {
        grid->addWidget(new QLabel(label, page), row, 0, Qt::AlignTop);
        grid->addWidget(valueLabel(value, name, page), row, 1);
        ++row;
    };
    addRow(tr("Title:"), media.title, "titleValue");
    addRow(tr("Artist:"), media.artist, "artistValue");
    QString album = media.album;
    if (media.track > 0)
        album += QStringLiteral(" - ") + QString::number(media.track);
    addRow(tr("Album:"), album, "albumValue");
    QString playTime = media.playTime < 0
        ? QStringLiteral("-")
        : QString::asprintf("%02d:%02d", media.playTime / 60, media.playTime % 60);
    if (!media.genre.isEmpty())
        playTime += tr("     Genre: %1").arg(media.genre);
    addRow(tr("Play time:"), playTime, "playTimeValue");
    // By its bytes: QFileInfo cannot look at a file whose name is not UTF-8.
    const platform::FileStatus file = platform::fileStatus(media.fileInfo.filePath());
    const bool isThere = file.kind != platform::FileKind::Missing;
    addRow(tr("Size:"), QStringLiteral("%1 KB").arg(file.sizeBytes / 1024), "sizeValue");
    addRow(tr("Date:"), dateString(isThere ? QDateTime::fromSecsSinceEpoch(file.modifiedSecs) : QDateTime()),
        "dateValue");
    const QStringList lines = codec.display.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        addRow(i == 0 ? tr("Format:") : QString(), lines.at(i), "formatValue");
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* DlgInfo::buildPlayPage(const MusicInfo& music)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("playInfoPage"));
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    const QString lastPlay = music.lastPlayDate == 0
        ? QString()
        : dateString(QDateTime::fromSecsSinceEpoch(qint64(music.lastPlayDate)));
    const QString labels[] = { tr("userRate:"), tr("playCount:"), tr("lastPlayDate:"), tr("comment:") };
    const QString values[]
        = { QString::number(int(music.rate)), QString::number(music.playCount), lastPlay, music.comment };
    const char* const names[] = { "rateValue", "playCountValue", "lastPlayValue", "commentValue" };
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(labels[row], page), row, 0, Qt::AlignTop);
        grid->addWidget(valueLabel(values[row], names[row], page), row, 1);
    }
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* DlgInfo::buildImagePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("effectImagePage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* imageRow = new QHBoxLayout;
    imageLabel_ = new QLabel(page);
    imageLabel_->setObjectName(QStringLiteral("PixmapLabel1"));
    imageLabel_->setScaledContents(true);
    noImage_ = new QGroupBox(QString(), page);
    noImage_->setObjectName(QStringLiteral("noImage"));
    noImage_->setFixedSize(200, 200);
    noImage_->hide();
    imageRow->addStretch(1);
    imageRow->addWidget(imageLabel_);
    imageRow->addWidget(noImage_);
    imageRow->addStretch(1);
    layout->addLayout(imageRow);

    auto* buttonRow = new QHBoxLayout;
    btnRef_ = new QPushButton(tr("Reference..."), page);
    btnRef_->setObjectName(QStringLiteral("btnRef"));
    btnDel_ = new QPushButton(tr("Remove"), page);
    btnDel_->setObjectName(QStringLiteral("btnDel"));
    for (QPushButton* button : { btnRef_, btnDel_ })
        button->setMinimumSize(130, 32);
    connect(btnRef_, &QPushButton::clicked, this, &DlgInfo::slotRef);
    connect(btnDel_, &QPushButton::clicked, this, &DlgInfo::slotRemove);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnRef_);
    buttonRow->addWidget(btnDel_);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    // "The tune of the same <kind> <scope> is made the same image": the two choices sit in the
    // sentence, which a layout cannot put over blanks in one check box text. The sentence ends on
    // a second line, so that it fits a narrow screen.
    auto* sameRow = new QHBoxLayout;
    sameCheck_ = new QCheckBox(tr("The tune of the same"), page);
    sameCheck_->setObjectName(QStringLiteral("sameCheck"));
    kindCombo_ = new QComboBox(page);
    kindCombo_->setObjectName(QStringLiteral("kindCombo"));
    kindCombo_->addItems({ tr("Artist"), tr("Album"), tr("Genre"), tr("Folder") });
    scopeCombo_ = new QComboBox(page);
    scopeCombo_->setObjectName(QStringLiteral("scopeCombo"));
    scopeCombo_->addItems({ tr("Unsetting"), tr("All") });
    kindCombo_->setMinimumWidth(105);
    scopeCombo_->setMinimumWidth(107);
    sameRow->addWidget(sameCheck_);
    sameRow->addWidget(kindCombo_);
    sameRow->addWidget(scopeCombo_);
    sameRow->addStretch(1);
    layout->addLayout(sameRow);
    auto* sameEnd = new QHBoxLayout;
    sameEnd->addSpacing(
        sameCheck_->sizeHint().width() - sameCheck_->fontMetrics().horizontalAdvance(sameCheck_->text()));
    sameEnd->addWidget(new QLabel(tr("is made the same image"), page));
    sameEnd->addStretch(1);
    layout->addLayout(sameEnd);
    layout->addStretch(1);
    return page;
}

QSize DlgInfo::fittedImageSize(const QSize& image)
{
    const qint64 width = image.width();
    const qint64 height = image.height();
    if (width <= 0 || height <= 0)
        return {};
    if (double(width) / double(height) > WideAspect)
        return { ImageBoxWidth, int(qMax<qint64>(1, height * ImageBoxWidth / width)) };
    return { int(qMax<qint64>(1, width * ImageBoxHeight / height)), ImageBoxHeight };
}

bool DlgInfo::showImage(const QImage* image)
{
    if (!image || image->isNull()) {
        imageLabel_->setPixmap(QPixmap());
        imageLabel_->hide();
        noImage_->show();
        return false;
    }
    noImage_->hide();
    // No wider than the dialog can be on this screen.
    QSize shown = fittedImageSize(image->size());
    const int widest = platform::windowRoom().width() - ImagePageMarginsPx;
    if (widest > 0 && shown.width() > widest)
        shown = shown.scaled(widest, shown.height(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    imageLabel_->setFixedSize(shown);
    imageLabel_->setPixmap(QPixmap::fromImage(*image));
    imageLabel_->show();
    return true;
}

void DlgInfo::setImageControlsEnabled(bool on)
{
    sameCheck_->setEnabled(on);
    kindCombo_->setEnabled(on);
    scopeCombo_->setEnabled(on);
    btnDel_->setEnabled(on);
}

void DlgInfo::slotRef()
{
    QFileDialog chooser(this, tr("Select Image"));
    chooser.setObjectName(QStringLiteral("imageChooser"));
    // The toolkit's own chooser, the same on every desktop (and drivable by the tests).
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setViewMode(QFileDialog::List);
    chooser.setNameFilters({ imageFilter(), tr("All files (*)") });
    const QString current = store_.imagePathAt(0);
    if (!current.isEmpty())
        chooser.selectFile(current);
    else
        chooser.setDirectory(media_.fileInfo.absolutePath());
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString path = chooser.selectedFiles().first();
    if (path.isEmpty())
        return;
    if (!store_.setFirstImage(path, 0)) {
        DlgError::showErrorArg(DlgError::FileCannotBeRead, path, this);
        return;
    }
    if (showImage(store_.imageAt(0, true))) {
        changed_ = true;
        removed_ = false;
        setImageControlsEnabled(true);
    }
}

void DlgInfo::slotRemove()
{
    removed_ = true;
    changed_ = true;
    showImage(nullptr);
    setImageControlsEnabled(false);
}

void DlgInfo::accept()
{
    const bool giveToSame = sameCheck_->isChecked();
    const int kind = kindCombo_->currentIndex();
    const bool overwrite = scopeCombo_->currentText() == tr("All");
    if (changed_) {
        if (!removed_) {
            if (!store_.saveIndex()) {
                DlgError::showErrorArg(DlgError::UnableToSave, store_.snqPath(), this);
                return;
            }
        } else if (hadImage_) {
            if (!store_.removeIndex()) {
                DlgError::showErrorArg(DlgError::UnableToRemove, QString(), this);
                return;
            }
        }
        // The playing view reads the index again.
        if (global_)
            global_->effectImages().clear();
    }
    // A list without pictures is never given away: with "All" it would empty other tunes' lists.
    if (!removed_ && giveToSame && store_.entryCount() > 0)
        giveImageToSameTunes(kind, overwrite);
    QDialog::accept();
}

bool DlgInfo::giveImageToSameTunes(int kind, bool overwrite)
{
    platform::BusyDialog busy(this, tr("Please wait..."));
    busy.pump();
    const SameTuneKind sameKind = SameTuneKind(qBound(0, kind, int(SameTuneKind::Folder)));
    // The store writes each picture relative to the other tune's own folders when it lies there,
    // else by its full path, so the picture keeps being found from the other tune's index.
    for (const QString& path : sameTunes(global_, store_.key(), media_, sameKind)) {
        if (!store_.writeIndex(path, overwrite)) {
            DlgError::showErrorArg(DlgError::UnableToSave, EffectImageStore::indexPathOfTune(path), this);
            return false;
        }
    }
    return true;
}
