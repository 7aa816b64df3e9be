// The comment dialog.
#include "player/ui/dialogs/DlgComment.h"

#include "player/core/SystemHelpers.h"
#include "player/core/TuneAttrStore.h"
#include "plugins/api/MediaInfo.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Display cells of the tune line and of the room kept for "..." when it is cut.
constexpr int TuneLineWidth = 42;
constexpr int TuneLineTailWidth = 3;

} // namespace

DlgComment::DlgComment(const MediaInfo& media, MusicInfo* info, int resolutionScale, QWidget* parent)
    : QDialog(parent)
    , info_(info)
{
    setModal(true);
    setWindowTitle(tr("comment"));
    const int scale = qMax(1, resolutionScale);
    resize(220 * scale, 40 * scale);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* tune = new QLabel(tuneLine(media), this);
    tune->setObjectName(QStringLiteral("tuneLabel"));
    tune->setTextFormat(Qt::PlainText);
    layout->addWidget(tune);
    layout->addWidget(new QLabel(tr("comment on"), this));
    edit_ = new QLineEdit(info ? info->comment : QString(), this);
    edit_->setMaxLength(MaxCommentLength);
    layout->addWidget(edit_);

    // The handheld's dialogs had OK in their title bar; a desktop window needs the buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgComment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgComment::reject);
    layout->addWidget(buttons);
}

QString DlgComment::tuneLine(const MediaInfo& media)
{
    QString line = media.title.isEmpty() ? media.fileInfo.fileName() : media.title;
    if (!media.artist.isEmpty())
        line += QLatin1Char('-') + media.artist;
    if (!media.album.isEmpty())
        line += QLatin1Char('-') + media.album;
    const int cut = cutPositionForWidth(line, TuneLineWidth, TuneLineTailWidth);
    if (cut >= 0)
        line = line.left(cut) + QStringLiteral("...");
    return line;
}

void DlgComment::accept()
{
    // The record is the store's own: the line goes in as the attribute file will hold it, since
    // pasted or composed text may carry a TAB or a line break that a single line still shows.
    if (info_)
        info_->comment = TuneAttrStore::storableComment(edit_->text());
    QGuiApplication::inputMethod()->hide();
    QDialog::accept();
}

void DlgComment::reject()
{
    QGuiApplication::inputMethod()->hide();
    QDialog::reject();
}
