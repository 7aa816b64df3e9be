// The bookmark dialog.
#include "reader/ui/dialogs/SioriDialog.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredBookRecords.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/state/EngineState.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Marks an automatic row that holds no position.
constexpr int kUnsetRole = Qt::UserRole + 1;

// An unset automatic row stays grey also as the current row: only a set row is drawn in the
// highlighted colour there.
class MarkRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The item's foreground colour reaches only the normal text colour, and a selected row is
    // painted with HighlightedText instead, so grey has to be put there too. Named rows never set
    // kUnsetRole; their missing value reads as false and they keep the usual highlight.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(kUnsetRole).toBool())
            option->palette.setColor(QPalette::HighlightedText, QColor(Qt::gray));
    }
};

void warn(const char* text)
{
    frontEnd().showWarningUnlessSilent(QString::fromUtf8(text), 0);
}

// An offset of -1 marks an empty slot. Without viewer settings there is no entry to read, and the
// slot counts as unset.
bool jumpSlotSet(int n)
{
    const RecentBookEntry* entry = viewerSettings() ? &viewerSettings()->recentBooks[0] : nullptr;
    return entry && entry->jumpSlots[n].offset != -1;
}

} // namespace

// Takes the lowest free number, so gaps are filled again: with 1 and 3 taken the result is "しおり
// 2". There are more candidate names than named rows, so Add() finds one whenever the table has
// room.
QString freeBookmarkName(const QStringList& taken)
{
    for (int n = 1; n <= kMaxBookmarks; ++n) {
        const QString name = QString::fromUtf8("しおり %1").arg(n);
        if (!taken.contains(name))
            return name;
    }
    return {};
}

SioriListItem::SioriListItem(int kind, const QString& text, bool isSet)
    : QListWidgetItem(text)
    , kind(kind)
    , isSet(isSet)
{
    setSizeHint(QSize(0, 25));
    setForeground(isSet ? QColor(Qt::black) : QColor(Qt::gray));
    // The delegate sees only the model index, not this object, so the unset state is stored as
    // item data as well.
    setData(kUnsetRole, !isSet);
}

SioriDialog::SioriDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "SioriDialog"));
    setModal(modal);
    setGeometry(50, 68, 408, 280);
    setFixedSize(408, 280);
    QFont dialogFont(QStringLiteral("lcfont"), 20, 50);
    setFont(japaneseFont(dialogFont));
    markList = new QListWidget(this);
    markList->setGeometry(17, 17, 375, 153);
    markList->setItemDelegate(new MarkRowDelegate(markList));
    auto* panel = new QWidget(this);
    panel->setGeometry(17, 178, 374, 40);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(0);
    grid->addWidget(new QLabel(QString::fromUtf8("名前"), panel), 0, 0);
    nameEdit = new QLineEdit(panel);
    grid->addWidget(nameEdit, 0, 1);
    // Each entry ties a label and x position to the slot it runs and to the member that receives
    // the button, so one loop creates and connects all of them.
    const struct {
        const char* label;
        int x;
        void (SioriDialog::*slot)();
        QPushButton** button;
    } buttons[] = { { "移動", 17, &SioriDialog::Move, &moveButton },
        { "保存", 110, &SioriDialog::Save, &saveButton }, { "追加", 204, &SioriDialog::Add, &addButton },
        { "削除", 297, &SioriDialog::Delete, &deleteButton } };
    for (const auto& b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.label), this);
        (*b.button)->setGeometry(b.x, 229, 85, 42);
        (*b.button)->setAutoDefault(false);
        connect(*b.button, &QPushButton::clicked, this, b.slot);
    }
    // The table is borrowed, not owned, and may be null; the list then shows just the automatic
    // rows. It and both flags must be taken before rebuildList(), which reads them.
    table_ = openBook().bookmarks();
    autoMark1Set = jumpSlotSet(0);
    autoMark2Set = jumpSlotSet(1);
    rebuildList();
    connect(markList, &QListWidget::itemClicked, this, &SioriDialog::Select);
    connect(markList, &QListWidget::currentRowChanged, this, &SioriDialog::Selc);
    // Row 0 counts as already chosen, so a first click on it jumps at once if it is set. Making it
    // current also runs Selc(), which blanks the name field.
    chosenRow = 0;
    markList->setCurrentRow(0);
}

SioriDialog::~SioriDialog() = default;

// Keeps list row n equal to table record n, which Move(), Save() and Delete() rely on when they
// index the table by row. The automatic rows are always present, even if the table's count is 0.
void SioriDialog::rebuildList()
{
    // Holds back currentRowChanged, so that Selc() does not run on a half-built list. The caller
    // sets the current row afterwards.
    const QSignalBlocker blocker(markList);
    // This deletes the old items, so autoItem1 and autoItem2 must be pointed at new ones; the list
    // owns those once they are added.
    markList->clear();
    autoItem1 = new SioriListItem(0, QString::fromUtf8("自動１"), autoMark1Set);
    autoItem2 = new SioriListItem(1, QString::fromUtf8("自動２"), autoMark2Set);
    markList->addItem(autoItem1);
    markList->addItem(autoItem2);
    if (!table_)
        return;
    for (int n = kAutoBookmarkCount; n < table_->count && n < kMaxBookmarks; ++n)
        markList->addItem(table_->records[static_cast<std::size_t>(n)].title.value_or(QString()));
}

// Reads the names off the list rows and leaves out the automatic ones, whose labels are not
// bookmark names.
QStringList SioriDialog::namedRows() const
{
    QStringList names;
    for (int row = kAutoBookmarkCount; row < markList->count(); ++row)
        names << markList->item(row)->text();
    return names;
}

// Writes only the position and the date and leaves the title alone. The caller must have checked
// that table_ is there and that the record is in range.
void SioriDialog::setBookmarkHere(int record)
{
    BookmarkRecord& mark = table_->records[static_cast<std::size_t>(record)];
    mark.position = openBook().positionHere();
    stampDateTime(mark.dateStamp);
}

// Runs on a click, when the clicked row is already the current one. That is why chosenRow is kept
// apart from currentRow(): the first click on row 3 only records it, a second click on it finds
// chosenRow at 3 and jumps.
void SioriDialog::Select()
{
    const int row = markList->currentRow();
    if (row == chosenRow)
        Move();
    else
        chosenRow = row;
    if (row >= kAutoBookmarkCount && markList->item(row)) {
        shownName = markList->item(row)->text();
        nameEdit->setText(shownName);
    }
}

// Follows each change of the current row, by key or by code as well as by click. It leaves
// chosenRow alone, so moving through the list does not make the next click jump.
void SioriDialog::Selc()
{
    const int row = markList->currentRow();
    // The list reports -1 when no row is current, and there is no item to read then.
    if (row < 0)
        return;
    if (row < kAutoBookmarkCount) {
        nameEdit->setText(QStringLiteral(" "));
        return;
    }
    shownName = markList->item(row)->text();
    nameEdit->setText(shownName);
}

// Jumps to the current row's position and closes the dialog as accepted. With no current row, or
// an unset automatic one, it returns with the dialog still open; accept() tells the two outcomes
// apart afterwards.
void SioriDialog::Move()
{
    const int row = markList->currentRow();
    chosenRow = row;
    if (row < 0 || (row == 0 && !autoMark1Set) || (row == 1 && !autoMark2Set))
        return;
    JumpSlot target;
    // The table's record is used wherever its count covers the row. An automatic row beyond the
    // count falls back to the recent entry: with a count of 0, row 1 takes jumpSlots[1].
    if (table_ && row < table_->count)
        target = table_->records[static_cast<std::size_t>(row)].position;
    else if (row < kAutoBookmarkCount && viewerSettings())
        target = viewerSettings()->recentBooks[0].jumpSlots[row];
    else
        return;
    // The history is pushed before the jump, because afterwards the position being left is no
    // longer the current one.
    pushPositionHistory();
    openBook().gotoPosition(target);
    // The base accept: this class's accept() moves, and would come back here.
    QDialog::accept();
}

// Appends a record for the present position under a generated name. The dialog stays open with the
// new row current, ready for renaming through Save().
void SioriDialog::Add()
{
    if (!table_ || table_->count >= kMaxBookmarks) {
        warn("これ以上しおりは追加できません。");
        return;
    }
    // The first records belong to the automatic bookmarks even when the table is empty. With a
    // count of 0 the new bookmark goes to record 2 and the count becomes 3, which matches its list
    // row.
    const int record = std::max<int>(table_->count, kAutoBookmarkCount);
    table_->records[static_cast<std::size_t>(record)] = BookmarkRecord {};
    setBookmarkHere(record);
    table_->count = static_cast<std::uint16_t>(record + 1);
    const QString name = freeBookmarkName(namedRows());
    table_->records[static_cast<std::size_t>(record)].title = name;
    markList->addItem(name);
    markList->setCurrentRow(markList->count() - 1);
    shownName = name;
    nameEdit->setText(name);
}

// Removes a named record and closes the gap, so that rows and records still agree by number.
void SioriDialog::Delete()
{
    const int row = markList->currentRow();
    if (row < 0)
        return;
    if (row < kAutoBookmarkCount) {
        warn("自動しおりは削除できません。");
        return;
    }
    if (!table_ || row >= table_->count)
        return;
    // With 5 records and row 3 deleted, record 4 moves down to 3, the old record 4 is blanked and
    // the count drops to 4.
    for (int n = row; n + 1 < table_->count; ++n)
        table_->records[static_cast<std::size_t>(n)] = table_->records[static_cast<std::size_t>(n + 1)];
    table_->records[static_cast<std::size_t>(table_->count - 1)] = BookmarkRecord {};
    --table_->count;
    rebuildList();
    // The row above always exists, since automatic rows were refused earlier; deleting the first
    // named bookmark lands on the second automatic row. Setting it runs Selc(), which refreshes
    // the name field.
    markList->setCurrentRow(row - 1);
    chosenRow = row - 1;
}

// Overwrites the chosen record with the present position and the edited name, then closes. The
// checks come first, so a refused save changes neither the record nor the list.
void SioriDialog::Save()
{
    const int row = markList->currentRow();
    if (row < 0)
        return;
    if (row < kAutoBookmarkCount) {
        warn("自動しおりには保存できません。");
        return;
    }
    if (!table_ || row >= table_->count)
        return;
    const QString name = nameEdit->text();
    for (int other = kAutoBookmarkCount; other < markList->count(); ++other) {
        // The row itself is skipped, so a bookmark can be saved again under its own name. The
        // comparison is exact, including case and spaces.
        if (other != row && markList->item(other)->text() == name) {
            warn("同じ名前のしおりがあります。\n 名前を変えてください。");
            return;
        }
    }
    BookmarkRecord& mark = table_->records[static_cast<std::size_t>(row)];
    // A record without a title compares as an empty name, so saving it with an empty field leaves
    // the title absent.
    if (mark.title.value_or(QString()) != name) {
        mark.title = name;
        markList->item(row)->setText(name);
    }
    setBookmarkHere(row);
    // Calls the base directly, because this class's accept() would run Move() as well.
    QDialog::accept();
}

void SioriDialog::accept()
{
    Move();
    // A successful Move() has already hidden the dialog and set the result, and a second accept
    // would send the accepted signal twice. If Move() turned back, for example on an unset
    // automatic row, the dialog is closed here without a jump.
    if (isVisible() || result() != QDialog::Accepted)
        QDialog::accept();
}
