// The search dialog.
#include "reader/ui/dialogs/kensaku_new.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/TextConversion.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// These values tell the dialog's user which way it was left. Next(), Ago() and Net() each hand one
// to finish(), which stores it together with the encoded search text and closes the dialog;
// cancelling goes through reject() and stores neither.
constexpr int kResultNext = 1;
constexpr int kResultPrevious = 2;
constexpr int kResultInternet = 5;

QPushButton* makeButton(QWidget* parent, const char* label, int x, int width)
{
    auto* button = new QPushButton(QString::fromUtf8(label), parent);
    button->setGeometry(x, 59, width, 34);
    // Return in the edit field already runs accept(). An auto-default button could be pressed by
    // the same key and start a second action.
    button->setAutoDefault(false);
    return button;
}

} // namespace

kensaku_new::kensaku_new(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "kensakuBase"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(450, 120);
    searchEdit = new QLineEdit(this);
    searchEdit->setGeometry(8, 17, 391, 34);
    // Even one-byte characters fill the key's buffer at this length; longer text is cut anyway.
    searchEdit->setMaxLength(kSearchKeySize - 1);
    if (viewState()) {
        char key[kSearchKeySize] = {};
        // One byte less than the buffer is copied, so the last byte stays 0 and the text is
        // terminated even if the stored key fills its whole space.
        std::memcpy(key, viewState()->searchKey, kSearchKeySize - 1);
        searchEdit->setText(sjisToString(key));
    }
    netButton = makeButton(this, "Internet", 76, 85);
    nextButton = makeButton(this, "次検索", 170, 76);
    agoButton = makeButton(this, "前検索", 255, 76);
    cancelButton = makeButton(this, "中止", 340, 59);
    connect(netButton, &QPushButton::clicked, this, &kensaku_new::Net);
    connect(nextButton, &QPushButton::clicked, this, &kensaku_new::Next);
    connect(agoButton, &QPushButton::clicked, this, &kensaku_new::Ago);
    connect(cancelButton, &QPushButton::clicked, this, &kensaku_new::reject);
    // Return is the dialog's OK.
    connect(searchEdit, &QLineEdit::returnPressed, this, &kensaku_new::accept);
}

kensaku_new::~kensaku_new() = default;

void kensaku_new::Dict() { }

// Shared end of the three choices. An empty text with refuseEmpty set returns silently and leaves
// the dialog open.
void kensaku_new::finish(int result, bool refuseEmpty)
{
    searchString = searchEdit->text();
    if (refuseEmpty && searchString.isEmpty())
        return;
    // Without a view state the dialog still closes as accepted, but only searchString holds the
    // text.
    if (viewState()) {
        char key[kSearchKeySize] = {};
        // The inner call runs first as an argument: it fills key and its return value becomes the
        // length passed along.
        setSearchKey(key, storeSearchKey(searchString, key, kSearchKeySize));
        setDialogResult(result);
    }
    // The base accept: this class's accept() searches, and would come back here.
    QDialog::accept();
}

void kensaku_new::Next()
{
    finish(kResultNext, true);
}

void kensaku_new::Ago()
{
    finish(kResultPrevious, true);
}

// Unlike the two searches in the book, this accepts an empty text.
void kensaku_new::Net()
{
    finish(kResultInternet, false);
}

void kensaku_new::accept()
{
    Next();
}
