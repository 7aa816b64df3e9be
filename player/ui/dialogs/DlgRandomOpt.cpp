// The "Random option" dialog: builds its controls from the Smartplay state, checks the chosen
// limit on OK and hands the values back through getValues().
#include "player/ui/dialogs/DlgRandomOpt.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/SmartPlayState.h"
#include "plugins/api/MediaInfo.h"

#include "platform/widgets/ScreenFit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These are the button ids of the limit group and are also compared with the state's limitType(),
// so their numbers must agree with what the state holds.
enum LimitId { LimitOff = 0, LimitTunes = 1, LimitMinutes = 2, LimitHour = 3 };
// updateLastFileEnable() loops from the first id to the last and uses each button it gets, so the
// ids must stay contiguous and each must have a button.
enum LastFileId { LastFileNone = 0, LastFileStored = 1, LastFileSelected = 2 };

constexpr int MaxTunes = 10000;
constexpr int MaxMinutes = 1440; // one day
// What lies beside a tune's title across the dialog: the radio mark, the box's and the dialog's
// margins.
constexpr int TitleMarginsPx = 90;

// A tune's title as a choice: cut with an ellipsis where the screen is too narrow for it, the whole
// title in its tool tip.
QRadioButton* titleChoice(const QString& title, QWidget* parent)
{
    auto* choice = new QRadioButton(parent);
    const int widest = platform::windowRoom().width() - TitleMarginsPx;
    // Without a positive width to fit into, the title goes in whole.
    choice->setText(widest > 0 ? choice->fontMetrics().elidedText(title, Qt::ElideRight, widest) : title);
    if (choice->text() != title)
        choice->setToolTip(title);
    return choice;
}

QLineEdit* numberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Five characters are just enough for MaxTunes, 10000; a larger limit would need a longer
    // field.
    edit->setMaxLength(5);
    return edit;
}

// A whole number in low..high; false for anything else.
bool parseInRange(const QString& text, int low, int high, int& value)
{
    // toInt() clears ok for empty text, for anything that is not a whole number and for a number
    // too large for int. value is overwritten even then, so callers use it only after a true
    // result.
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

DlgRandomOpt::DlgRandomOpt(const GlobalObj& global, const MediaInfo* selected, QWidget* parent)
    : QDialog(parent)
    , global_(global)
{
    const SmartPlayState& state = global.smartPlay;
    setObjectName(QStringLiteral("RandomOption"));
    setWindowTitle(tr("Random option"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* limitBox = new QGroupBox(this);
    auto* limitLayout = new QGridLayout(limitBox);
    limitGroup_ = new QButtonGroup(this);
    auto* off = new QRadioButton(tr("limit off"), limitBox);
    auto* tunes = new QRadioButton(tr("File only"), limitBox);
    auto* minutes = new QRadioButton(tr("minutes in"), limitBox);
    auto* hour = new QRadioButton(tr("Hour"), limitBox);
    limitGroup_->addButton(off, LimitOff);
    limitGroup_->addButton(tunes, LimitTunes);
    limitGroup_->addButton(minutes, LimitMinutes);
    limitGroup_->addButton(hour, LimitHour);
    tunesEdit_ = numberEdit(limitBox);
    minutesEdit_ = numberEdit(limitBox);
    hourEdit_ = numberEdit(limitBox);
    hourMinutesEdit_ = numberEdit(limitBox);
    limitLayout->addWidget(off, 0, 0);
    limitLayout->addWidget(tunes, 1, 0);
    limitLayout->addWidget(tunesEdit_, 1, 1);
    limitLayout->addWidget(minutes, 2, 0);
    limitLayout->addWidget(minutesEdit_, 2, 1);
    limitLayout->addWidget(hour, 3, 0);
    limitLayout->addWidget(hourEdit_, 3, 1);
    limitLayout->addWidget(hourMinutesEdit_, 3, 2);
    limitLayout->addWidget(new QLabel(tr("minutes"), limitBox), 3, 3);
    layout->addWidget(limitBox);

    auto* lastBox = new QGroupBox(tr("Last 1"), this);
    auto* lastLayout = new QVBoxLayout(lastBox);
    lastFileGroup_ = new QButtonGroup(this);
    // Either title may be empty, the second one also when no tune is selected. Its button then has
    // no text, which is how updateLastFileEnable() knows that the choice cannot be offered.
    const QString storedTitle = state.lastFileTitle();
    const QString selectedTitle = selected ? selected->title : QString();
    auto* none = new QRadioButton(tr("Not specified"), lastBox);
    auto* stored = titleChoice(storedTitle, lastBox);
    auto* chosen = titleChoice(selectedTitle, lastBox);
    lastFileGroup_->addButton(none, LastFileNone);
    lastFileGroup_->addButton(stored, LastFileStored);
    lastFileGroup_->addButton(chosen, LastFileSelected);
    lastLayout->addWidget(none);
    lastLayout->addWidget(stored);
    lastLayout->addWidget(chosen);
    layout->addWidget(lastBox);

    auto* attentionButton = new QPushButton(tr("attention"), this);
    layout->addWidget(attentionButton);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    const int type = state.limitType();
    const int number = state.limitNum();
    // A stored type with no button of that id falls back to "limit off".
    if (QAbstractButton* current = limitGroup_->button(type))
        current->setChecked(true);
    else
        off->setChecked(true);
    // Only the fields of the stored limit type are filled; the others start empty, and validate()
    // asks for them only if their type is chosen.
    if (type == LimitTunes) {
        tunesEdit_->setText(QString::number(number));
    } else if (type == LimitMinutes) {
        // Time limits are held in seconds: 5400 shows as 90 minutes. The division drops any
        // seconds beyond a whole minute.
        minutesEdit_->setText(QString::number(number / 60));
    } else if (type == LimitHour) {
        hourEdit_->setText(QString::number(number / 3600));
        // The remainder is taken first, then divided: 27000 seconds give hour 7, and the 1800 left
        // over give 30 minutes.
        hourMinutesEdit_->setText(QString::number(number % 3600 / 60));
    }
    (storedTitle.isEmpty() ? none : stored)->setChecked(true);
    // idClicked comes only from clicks, not from setChecked(), so the initial enabling has to be
    // done by hand, once the limit button is checked.
    updateLastFileEnable(limitGroup_->checkedId());

    connect(limitGroup_, &QButtonGroup::idClicked, this, &DlgRandomOpt::updateLastFileEnable);
    connect(attentionButton, &QPushButton::clicked, this, &DlgRandomOpt::attention);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgRandomOpt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgRandomOpt::reject);

    // While Smartplay plays, its settings cannot change under it.
    isReadOnly_ = state.isActive(global.playOrderMode) && global.playState == PlayStatePlaying;
    // Disabling a group box disables the controls in it. OK and Cancel stay usable, and accept()
    // treats OK as a cancel in this state.
    if (isReadOnly_) {
        limitBox->setEnabled(false);
        lastBox->setEnabled(false);
        attentionButton->setEnabled(false);
    }
}

void DlgRandomOpt::updateLastFileEnable(int limitId)
{
    const bool isOff = limitId == LimitOff;
    for (int id = LastFileNone; id <= LastFileSelected; ++id) {
        QAbstractButton* button = lastFileGroup_->button(id);
        // With the limit off all three choices are disabled; otherwise "Not specified" is always
        // available and a title only when there is one. Disabling does not uncheck a button, so
        // getValues() still reports the checked choice.
        button->setEnabled(!isOff && (id == LastFileNone || !button->text().isEmpty()));
    }
}

void DlgRandomOpt::attention()
{
    DlgError::showWarning(tr("attention"), DlgError::SmartplayAttention, this);
}

// Checks only the fields of the checked limit type and writes *number only when it returns true: a
// count for tunes, seconds for minutes and for the hour, 0 for no limit.
bool DlgRandomOpt::validate(int* number)
{
    int value = 0;
    switch (limitGroup_->checkedId()) {
    case LimitTunes: {
        if (tunesEdit_->text().trimmed().isEmpty()) {
            DlgError::showError(DlgError::InputEmpty);
            return false;
        }
        // With a last file, a limit of one tune would leave nothing to play before it.
        const int low = lastFileGroup_->checkedId() == LastFileNone ? 1 : 2;
        // The range is 1 to 10000 without a last file and 2 to 10000 with one, so "1" is refused
        // as soon as a title is checked.
        if (!parseInRange(tunesEdit_->text(), low, MaxTunes, value)) {
            DlgError::showError(DlgError::InputWrong);
            return false;
        }
        *number = value;
        return true;
    }
    case LimitMinutes:
        if (minutesEdit_->text().trimmed().isEmpty()) {
            DlgError::showError(DlgError::InputEmpty);
            return false;
        }
        // 1 to 1440 minutes pass; 90 is handed on as 5400 seconds, the unit the constructor
        // divides back.
        if (!parseInRange(minutesEdit_->text(), 1, MaxMinutes, value)) {
            DlgError::showError(DlgError::InputWrong);
            return false;
        }
        *number = value * 60;
        return true;
    case LimitHour: {
        // Both parts must be filled in: a full hour needs a typed 0 in the minutes field.
        if (hourEdit_->text().trimmed().isEmpty() || hourMinutesEdit_->text().trimmed().isEmpty()) {
            DlgError::showError(DlgError::InputEmpty);
            return false;
        }
        int minutes = 0;
        // The result is seconds since midnight: 7 and 30 give 25200 + 1800 = 27000. Midnight
        // itself, 0 and 0, is accepted and gives 0.
        if (!parseInRange(hourEdit_->text(), 0, 23, value)
            || !parseInRange(hourMinutesEdit_->text(), 0, 59, minutes)) {
            DlgError::showError(DlgError::InputWrong);
            return false;
        }
        *number = value * 3600 + minutes * 60;
        return true;
    }
    // Reached for "limit off", and also if no button is checked, when checkedId() is -1.
    default:
        *number = 0;
        return true;
    }
}

void DlgRandomOpt::accept()
{
    // Closing as rejected tells the caller not to apply anything, and number_ keeps its initial 0.
    if (isReadOnly_) {
        QDialog::reject();
        return;
    }
    int number = 0;
    if (!validate(&number))
        return;
    // Stored only after the check has passed, since getValues() takes the number from here and not
    // from the fields.
    number_ = number;
    // The warning does not stop the dialog: the values are accepted in other play orders too.
    if (global_.playOrderMode != PlayOrderSmartplay)
        DlgError::showWarning(tr("Warning"), DlgError::SmartplayOnlyInMode, this);
    QDialog::accept();
}

// The type and the last file are read from the buttons at the time of the call, the number from
// the last successful accept(). A group without a checked button reports -1, which is turned into
// 0: "limit off" or "Not specified".
void DlgRandomOpt::getValues(int* type, int* number, int* lastFileChoice) const
{
    *type = limitGroup_->checkedId() < 0 ? 0 : limitGroup_->checkedId();
    *number = number_;
    *lastFileChoice = lastFileGroup_->checkedId() < 0 ? 0 : lastFileGroup_->checkedId();
}
