// The web search dialog.
#include "player/ui/dialogs/websearch/DlgWebSearch.h"

#include "player/ui/dialogs/websearch/WebSearchAddress.h"

#include "player/core/DlgError.h"
#include "player/core/PlayerLog.h"
#include "plugins/api/MediaInfo.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QUrl>

// Offers a tune's title, artist and album as editable texts and sends the chosen one to the
// desktop's browser as a search address. The constructor reads the service once and keeps its
// address for the life of the dialog. accept() asks currentAddress() for the finished address and
// closes the dialog only after the desktop has taken it; on failure it shows a message and leaves
// the dialog open with the texts as typed.
DlgWebSearch::DlgWebSearch(const MediaInfo& media, int resolutionScale, QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(tr("webSearch"));
    const int scale = qMax(1, resolutionScale);
    resize(220 * scale, 80 * scale);

    const websearch::SearchService service = websearch::searchService();
    serviceAddress_ = service.address;

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 5, 10, 10);
    auto* prompt = new QLabel(
        tr("Please choose an item to search \n with the Internet (%1)").arg(service.label), this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    // The service label comes from the settings, so any markup in it is shown as typed.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    layout->addWidget(prompt, 0, 0, 1, 2);

    group_ = new QButtonGroup(this);
    const QString names[3] = { tr("Title"), tr("Artist"), tr("Album") };
    const QString values[3] = { media.title, media.artist, media.album };
    const char* const editNames[3] = { "titleEdit", "artistEdit", "albumEdit" };
    for (int id = 0; id < 3; ++id) {
        auto* choice = new QRadioButton(names[id], this);
        choice->setMinimumSize(160, 30);
        group_->addButton(choice, id);
        edits_[id] = new QLineEdit(values[id], this);
        edits_[id]->setObjectName(QLatin1String(editNames[id]));
        edits_[id]->setMinimumSize(240, 25);
        layout->addWidget(choice, id + 1, 0);
        layout->addWidget(edits_[id], id + 1, 1);
    }
    group_->button(0)->setChecked(true);

    // The handheld's dialogs had OK in their title bar; a desktop window needs the buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgWebSearch::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgWebSearch::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);
}

QString DlgWebSearch::currentAddress() const
{
    // The id serves both as index into edits_ and as SearchKind, so the rows must keep the enum's
    // order. With no button checked, checkedId() is -1 and the clamp picks the title row.
    const int id = qBound(0, group_->checkedId(), 2);
    const QString text = edits_[id]->text();
    if (websearch::isSearchTextTooLong(text))
        return {};
    return websearch::searchAddress(serviceAddress_, text, websearch::SearchKind(id));
}

void DlgWebSearch::accept()
{
    const QString address = currentAddress();
    // Empty stands for a text that is too long; an empty text still yields an address, with
    // nothing after "cp=".
    if (address.isEmpty()) {
        DlgError::showError(DlgError::InputTooLong, this);
        return;
    }
    qCDebug(lcPlayer, "web search: %s", qUtf8Printable(address));
    // The search text is already percent-encoded. Strict parsing makes a malformed address from
    // the settings invalid instead of repairing it.
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        DlgError::showMessage(tr("The web browser could not be started for\n%1").arg(address), this);
        return;
    }
    QDialog::accept();
}
