// The library-limit dialog: its rows, the match words each item offers, and the checks of OK.
#include "player/ui/dialogs/DlgLimLibrary.h"

#include "player/core/DlgError.h"
#include "player/core/LibraryLimit.h"
#include "player/library/LibraryLimitInput.h"

#include "platform/widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog's size on the handheld's screen, in units of the screen scale factor.
constexpr int BaseWidth = 230;
constexpr int BaseHeight = 100;
// Each of the three columns (item, value, match) is this wide at least, and they share any width
// beyond it evenly, so that a long item word never squeezes the value the user types. On a screen
// too narrow for that the columns share what the screen leaves beside the dialog's margins.
constexpr int BaseColumnWidth = 75;
constexpr int DialogMarginsPx = 48;

int columnWidth(int scale)
{
    const int room = platform::windowRoom().width() - DialogMarginsPx;
    const int scaled = BaseColumnWidth * scale;
    return room > 0 ? std::min(scaled, room / 3) : scaled;
}

// A row widget that takes its column's width rather than the width of its longest text.
void shareColumn(QWidget* widget, int width)
{
    widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
    widget->setMinimumWidth(width);
}

} // namespace

DlgLimLibrary::DlgLimLibrary(int resolutionScale, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgLimLibrary"));
    setWindowTitle(tr("Library limited"));
    setModal(true);

    const int scale = qMax(1, resolutionScale);
    const int columns = columnWidth(scale);
    joinGroup_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int r = 0; r < RowCount; ++r) {
        Row& row = rows_[r];
        row.item = new QComboBox(this);
        row.item->setEditable(false);
        for (int item = 0; item < LimitItemCount; ++item)
            row.item->addItem(tr(limitinput::itemWord(item)));
        row.value = new QLineEdit(this);
        row.value->setMaxLength(MaxValueLength);
        row.match = new QComboBox(this);
        grid->addWidget(row.item, r, 0);
        grid->addWidget(row.value, r, 1);
        grid->addWidget(row.match, r, 2);
        for (QWidget* widget : { static_cast<QWidget*>(row.item), static_cast<QWidget*>(row.value),
                 static_cast<QWidget*>(row.match) })
            shareColumn(widget, columns);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    auto* andButton = new QRadioButton(tr("AND"), this);
    auto* orButton = new QRadioButton(tr("OR"), this);
    joinGroup_->addButton(andButton, AndId);
    joinGroup_->addButton(orButton, OrId);
    andButton->setChecked(true);
    grid->addWidget(andButton, RowCount, 0);
    grid->addWidget(orButton, RowCount, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgLimLibrary::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgLimLibrary::reject);

    connect(rows_[0].item, QOverload<int>::of(&QComboBox::activated), this, &DlgLimLibrary::dlgchange1);
    connect(rows_[1].item, QOverload<int>::of(&QComboBox::activated), this, &DlgLimLibrary::dlgchange2);
    connect(rows_[2].item, QOverload<int>::of(&QComboBox::activated), this, &DlgLimLibrary::dlgchange3);

    resize(BaseWidth * scale, BaseHeight * scale);
}

void DlgLimLibrary::fillMatchCombo(int row, int item)
{
    // Only the ten items are offered; any other number leaves the combo as it is.
    if (item < 0 || item >= LimitItemCount)
        return;
    QComboBox* combo = rows_[row].match;
    combo->clear();
    const limitinput::MatchGroup group = limitinput::matchGroup(item);
    for (int i = 0; i < group.count; ++i)
        combo->addItem(tr(group.words[i].word));
}

void DlgLimLibrary::dlgchange1(int item)
{
    fillMatchCombo(0, item);
}

void DlgLimLibrary::dlgchange2(int item)
{
    fillMatchCombo(1, item);
}

void DlgLimLibrary::dlgchange3(int item)
{
    fillMatchCombo(2, item);
}

void DlgLimLibrary::setRow(int row, int item, const QString& value, int matchType)
{
    if (row < 0 || row >= RowCount)
        return;
    // A stored item the dialog does not offer is shown, and kept on OK, as "nothing".
    if (item < 0 || item >= LimitItemCount)
        item = LimitItemNothing;
    Row& r = rows_[row];
    r.item->setCurrentIndex(item);
    fillMatchCombo(row, item);
    r.value->setText(value);
    const limitinput::MatchGroup group = limitinput::matchGroup(item);
    int chosen = 0;
    for (int i = 0; i < group.count; ++i) {
        if (group.words[i].matchType == matchType) {
            chosen = i;
            break;
        }
    }
    if (group.count > 0)
        r.match->setCurrentIndex(chosen);
}

void DlgLimLibrary::getRow(int row, int& item, QString& value, int& matchType) const
{
    if (row < 0 || row >= RowCount) {
        item = LimitItemNothing;
        value.clear();
        matchType = -1;
        return;
    }
    const Row& r = rows_[row];
    item = r.item->currentIndex();
    value = r.value->text();
    // By the word shown, through the text, date and number words in turn: "equal" is 1 in all.
    matchType = -1;
    const QString shown = r.match->currentText();
    for (const int groupItem : { LimitItemTitle, LimitItemLastPlay, LimitItemRate }) {
        const limitinput::MatchGroup group = limitinput::matchGroup(groupItem);
        for (int i = 0; i < group.count && matchType < 0; ++i) {
            if (!shown.isEmpty() && shown == tr(group.words[i].word))
                matchType = group.words[i].matchType;
        }
        if (matchType >= 0)
            break;
    }
}

int DlgLimLibrary::selectedId() const
{
    return joinGroup_->checkedId();
}

void DlgLimLibrary::setSelectedId(int id)
{
    if (QAbstractButton* button = joinGroup_->button(id))
        button->setChecked(true);
}

void DlgLimLibrary::accept()
{
    for (const Row& row : rows_) {
        if (row.item->currentIndex() != LimitItemNothing && row.value->text().isEmpty()) {
            DlgError::showError(DlgError::InputEmpty);
            return;
        }
    }
    for (const Row& row : rows_) {
        if (row.value->text().size() > MaxValueLength) {
            DlgError::showError(DlgError::InputTooLong);
            return;
        }
    }
    // Rows are checked in order up to the first that fails; a date that passes is shown in the
    // form the limit compares at once, even when a later row then fails.
    bool areRowsValid = true;
    for (const Row& row : rows_) {
        QString value = row.value->text();
        if (!limitinput::normaliseValue(row.item->currentIndex(), value)) {
            areRowsValid = false;
            break;
        }
        if (value != row.value->text())
            row.value->setText(value);
    }
    bool isAnyUsed = false;
    for (const Row& row : rows_)
        isAnyUsed = isAnyUsed || row.item->currentIndex() != LimitItemNothing;
    if (!isAnyUsed) {
        DlgError::showError(DlgError::InputEmpty);
        return;
    }
    if (!areRowsValid) {
        DlgError::showError(DlgError::InputWrong);
        return;
    }
    QDialog::accept();
}
