// The book list widget: rows, keys, taps, and opening a book or a folder.
#include "reader/ui/library/Listbook.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/library/BookLibrary.h"

#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/state/EngineState.h"

#include "platform/Fonts.h"
#include "platform/LocalFiles.h"
#include "platform/ScreenInfo.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

// Shows the library's entries as rows and turns keys and taps into a selection, a folder change or
// an opened book. An item stores its entry's index and the delegate paints through that index, so
// the items and the entries are emptied together. Keys and taps both end in activateBook or
// enterFolder; a tap sets needRepeat, which makes the first tap only remember the path. A folder
// change stores the new folder and the path to select, empties both lists, then has the host list
// again. The member currentRow hides the QListWidget function of that name and is kept in step by
// sel() or by hand.
bool Listbook::parentRowChosen = false;

namespace {

constexpr int kPageStepRows = 6;
constexpr int kRowsAboveAfterPageUp = 5;
// Home and End as the engine's key codes (0x1000 | the low byte of Qt's code).
constexpr int kKeyHome = 0x1010;
constexpr int kKeyEnd = 0x1011;

int settingsListFontSize()
{
    // Before the settings exist, the size falls back to 0, so rows can already be measured and
    // painted.
    return viewerSettings() ? clampListFontSize(viewerSettings()->listFontSize) : 0;
}

bool isLandscapeScreen()
{
    const QSize screen = platform::deviceScreenSize();
    return screen.width() > screen.height();
}

// Draws the rows: title and author, the detail line at the smaller sizes, the reading-record
// mark, and the separator.
class BookRowDelegate : public QStyledItemDelegate {
public:
    explicit BookRowDelegate(Listbook* list)
        : QStyledItemDelegate(list)
        , list_(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return { list_->viewport()->width(), bookRowHeight(settingsListFontSize(), isLandscapeScreen()) };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds because fill() adds BookListItem objects and nothing else.
        auto* item = static_cast<BookListItem*>(list_->item(index.row()));
        if (!item)
            return;
        BookLibrary& library = list_->host()->library();
        const BookListEntry* entry = nullptr;
        // The entry is looked up afresh at each paint, since the item holds an index and not a
        // pointer; an index outside the entries leaves entry null, and the row is drawn from the
        // item alone.
        if (item->row >= 0 && item->row < library.rowCount())
            entry = &library.entries()[static_cast<std::size_t>(item->row)];
        if (entry && item->title.isEmpty() && item->author.isEmpty()) {
            auto& mutableEntry = library.entries()[static_cast<std::size_t>(item->row)];
            // Headers are read when a row is first painted, not while the list is filled, so a
            // long listing need not open books that are not scrolled into view. An entry marked
            // headerTried is not read again. The results are then copied into the item, because
            // the drawing below uses the item's texts.
            if (!mutableEntry.headerTried)
                BookLibrary::readBookHeader(mutableEntry.path, mutableEntry);
            item->title = mutableEntry.title;
            item->author = mutableEntry.author;
            item->hasBookmarkInfo = (mutableEntry.flags & kEntryHasReadingRecord) != 0;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QRect rect = option.rect;
        painter->save();
        painter->setClipRect(rect);
        painter->fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
        painter->setFont(list_->font());
        const QColor normalPen
            = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        // The mark is blue on the normal background and white on the highlight; hidden rows use
        // the same pen for their text.
        const QColor markPen = selected ? QColor(Qt::white) : QColor(Qt::blue);
        painter->setPen(item->isHiddenRow ? markPen : normalPen);

        const int h = painter->fontMetrics().height();
        const int x0 = rect.x();
        const int y0 = rect.y();
        const bool isBook = entry && !entry->isFolder();
        // A book whose header could not be read is shown by its file name.
        const QString title = item->title.isEmpty() && isBook ? item->fileName : item->title;
        const int size = settingsListFontSize();
        const bool marked = isBook && item->hasBookmarkInfo;
        // Text is placed by its baseline, one font height h per line. The two smaller sizes have
        // room for three lines and indent the title by h + 1 for every row, so titles line up with
        // or without the mark. The largest size has two lines and indents just the marked titles.
        if (size == 0 || size == 1) {
            painter->drawText(x0 + h + 1, y0 + h, title);
            painter->drawText(x0 + 5, y0 + 2 * h, item->author);
            if (isBook)
                painter->drawText(x0 + 5, y0 + 3 * h,
                    bookRowDetailLine(entry->sizeBytes, entry->dateLabel, item->fileName));
        } else {
            painter->drawText(x0 + (marked ? h + 1 : 5), y0 + h, title);
            painter->drawText(x0 + 5, y0 + 2 * h, item->author);
        }
        if (marked) {
            painter->setPen(markPen);
            painter->drawText(x0, y0 + h, QStringLiteral("*"));
        }
        painter->setPen(Qt::black);
        // The separator takes the last pixel row of the item: in a 45-pixel row starting at y0 it
        // lies at y0 + 44.
        painter->drawLine(x0, y0 + rect.height() - 1, x0 + rect.width(), y0 + rect.height() - 1);
        painter->restore();
    }

private:
    Listbook* list_;
};

} // namespace

int clampListFontSize(int listFontSize)
{
    // The result indexes kListFontPoints, so it must stay within 0 to 2. A stored 3 becomes 0, not
    // 2.
    return (listFontSize >= 0 && listFontSize <= 2) ? listFontSize : 0;
}

QFont listFont(int listFontSize)
{
    // Pixel sizes: the rows are laid out in pixels (42 to 54 high), which the handheld's points
    // matched; desktop points would overflow them.
    QFont font(QString::fromLatin1(platform::kDeviceFontFamily));
    font.setPixelSize(kListFontPoints[clampListFontSize(listFontSize)]);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QString bookRowDetailLine(std::uint32_t sizeBytes, const QString& dateLabel, const QString& fileName)
{
    // Rounds up to whole kilobytes: 1 byte gives 1, 1024 give 1, 1025 give 2, and an empty file
    // gives 0. The sum is made in 64 bits because adding 1023 to a size near 4 GB would wrap in
    // 32.
    const std::uint64_t kb = (static_cast<std::uint64_t>(sizeBytes) + 1023) / 1024;
    // Padding does not cut: 2500 bytes become "3KB" and four spaces, while "12345KB " is already 8
    // characters and moves the date one place to the right.
    QString line = QStringLiteral("%1KB ").arg(kb).leftJustified(7, QLatin1Char(' '));
    line += dateLabel.mid(2);
    line = line.leftJustified(22, QLatin1Char(' '));
    return line + fileName;
}

int bookRowHeight(int listFontSize, bool landscapeScreen)
{
    // Only the smallest size depends on the screen's shape; sizes 1 and 2 share one height.
    if (listFontSize == 0)
        return landscapeScreen ? 42 : 45;
    return 54;
}

BookListItem::BookListItem(const QString& title_, const QString& author_, const QString& fileName_, int row_,
    bool hasBookmarkInfo_, bool isHiddenRow_)
    : title(title_)
    , author(author_)
    , fileName(fileName_)
    , row(row_)
    , hasBookmarkInfo(hasBookmarkInfo_)
    , isHiddenRow(isHiddenRow_)
{
    // The text serves accessibility and keyboard search; the delegate draws the row.
    setText(title_.isEmpty() ? fileName_ : title_);
}

Listbook::Listbook(BookListHost* host, QWidget* parent)
    : QListWidget(parent)
    , host_(host)
{
    // setItemDelegate takes no ownership; the delegate is deleted with the list because its
    // constructor makes the list its parent.
    setItemDelegate(new BookRowDelegate(this));
    // Lets the view measure one row and use that height for the rest, which holds since sizeHint
    // does not look at the index.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::currentRowChanged, this, &Listbook::sel);
    connect(this, &QListWidget::itemClicked, this, &Listbook::itemClicked);
    connect(this, &QListWidget::itemDoubleClicked, this, &Listbook::itemDoubleClicked);
    // Key presses that arrive at the parent are handled by the list too, so the list reacts
    // without having the focus itself. The pointer is kept so that eventFilter can tell this
    // widget from others.
    if (parent) {
        filtered_ = parent;
        parent->installEventFilter(this);
    }
}

Listbook::~Listbook() = default;

void Listbook::applyListFont()
{
    setFont(listFont(settingsListFontSize()));
    // Row heights depend on the size: have the view ask the delegate again.
    doItemsLayout();
}

BookListItem* Listbook::itemAtRow(int row) const
{
    return static_cast<BookListItem*>(item(row));
}

void Listbook::fill(int row)
{
    // Without the blocker, clear() and setCurrentRow() would emit currentRowChanged, and sel()
    // would overwrite currentRow halfway through. It is therefore set by hand below.
    QSignalBlocker quiet(this);
    clear();
    BookLibrary& library = host_->library();
    for (int i = 0; i < library.rowCount(); ++i) {
        const BookListEntry& entry = library.entries()[static_cast<std::size_t>(i)];
        // The hidden list stores local 8-bit paths, so the entry's path is encoded before the
        // search. An entry without a path is not marked as hidden.
        const bool hidden
            = library.hiddenTitles.find(platform::encodeFileName(entry.path)) >= 0 && !entry.path.isEmpty();
        addItem(new BookListItem(entry.title, entry.author, platform::displayFileName(entry.displayName), i,
            (entry.flags & kEntryHasReadingRecord) != 0, hidden));
    }
    if (count() > 0) {
        // A row past the end selects the last one: row 12 in a list of 5 becomes 4, and a negative
        // row becomes 0.
        currentRow = std::clamp(row, 0, count() - 1);
        setCurrentRow(currentRow);
        scrollToItem(item(currentRow));
    } else {
        currentRow = 0;
    }
}

void Listbook::clearEntries()
{
    // With signals blocked, currentRow keeps its old value while the list is empty. currentEntry()
    // checks it against the row count, so the stale number yields null. Pointers and references
    // into the entries must not be used after this call.
    QSignalBlocker quiet(this);
    clear();
    host_->library().clearEntries();
}

const BookListEntry* Listbook::currentEntry() const
{
    const BookLibrary& library = host_->library();
    if (currentRow < 0 || currentRow >= library.rowCount())
        return nullptr;
    return &library.entries()[static_cast<std::size_t>(currentRow)];
}

void Listbook::sel()
{
    currentRow = QListWidget::currentRow();
}

void Listbook::makeCurrent()
{
    // Besides moving the selection, this records the row's path as if it had been tapped once. A
    // single tap on a row reached by key therefore opens it.
    setCurrentRow(currentRow);
    updateSelectedPaths();
}

void Listbook::keyPressEvent(QKeyEvent* event)
{
    const int rows = host_->library().rowCount();
    // Also stops when the widget holds fewer rows than the library, since the moves below are
    // bounded by the library's count.
    if (rows < 1 || !item(0) || count() < rows) {
        // An empty list acts on no key; Escape still reaches the window, which closes.
        event->ignore();
        return;
    }
    // sel() stores -1 when no row is current; the moves below need a real row to start from.
    if (currentRow < 0)
        currentRow = 0;
    switch (engineKeyFromQt(event->key(), event->modifiers())) {
    case kKeyUp:
        if (currentRow > 0) {
            --currentRow;
            makeCurrent();
        }
        break;
    case kKeyDown:
        if (currentRow + 1 < rows) {
            ++currentRow;
            makeCurrent();
        }
        break;
    case kKeyRight:
    case kKeyPageDown:
        // The step stops at the last row: from row 3 of 8 it goes to row 7, not 9.
        currentRow = std::min(currentRow + kPageStepRows, rows - 1);
        makeCurrent();
        break;
    case kKeyLeft:
    case kKeyPageUp:
        // From row 20 this goes to row 14 with row 9 scrolled to the top; from row 4 it goes to
        // row 0. The scroll has to follow setCurrentRow, which may scroll the view by itself.
        currentRow = std::max(currentRow - kPageStepRows, 0);
        setCurrentRow(currentRow);
        // Keep five rows above the new row in view, or the first row at the top.
        scrollToItem(item(std::max(currentRow - kRowsAboveAfterPageUp, 0)), QAbstractItemView::PositionAtTop);
        updateSelectedPaths();
        break;
    case kKeyHome:
        currentRow = 0;
        makeCurrent();
        break;
    case kKeyEnd:
        currentRow = rows - 1;
        makeCurrent();
        break;
    case kKeySpace:
    case kKeyReturn:
    case kKeyEnter:
    case kKeyDeviceAction:
        activateCurrent();
        break;
    case kKeyTab:
        host_->openStorageChoice();
        break;
    case kKeyBackspace:
        host_->goUpFolder();
        break;
    case kKeyEscape:
        host_->closeProgram();
        break;
    case kKeyFontSmaller:
        stepListFont(-1);
        break;
    case kKeyFontLarger:
        stepListFont(+1);
        break;
    default:
        // Marks the key as unused, which eventFilter reads to let it go on to the window.
        event->ignore();
        break;
    }
}

void Listbook::stepListFont(int delta)
{
    if (!viewerSettings())
        return;
    const int size = clampListFontSize(viewerSettings()->listFontSize);
    const int next = std::clamp(size + delta, 0, 2);
    if (next == size)
        return;
    // The new size must be stored before applyListFont, which reads it back from the settings. At
    // either end of the range the step changes nothing and the function has already returned.
    setListFontSize(next);
    applyListFont();
}

void Listbook::chooseByTap(QListWidgetItem* item)
{
    if (!item)
        return;
    currentRow = std::max(QListWidget::currentRow(), 0);
    const BookListEntry* entry = currentEntry();
    if (!entry)
        return;
    if (!entry->isFolder()) {
        // Forgetting the other kind's path makes the two taps consecutive: after a tap on folder
        // A, then on book B, another tap on A selects it again instead of entering it.
        selectedFolderPath.clear();
        activateBook(entry->path, true);
    } else {
        selectedBookPath.clear();
        enterFolder(folderPathOfRow(), true);
    }
}

void Listbook::itemClicked(QListWidgetItem* item)
{
    chooseByTap(item);
}

void Listbook::itemDoubleClicked(QListWidgetItem* item)
{
    chooseByTap(item);
}

void Listbook::activateCurrent()
{
    currentRow = std::max(QListWidget::currentRow(), 0);
    const BookListEntry* entry = currentEntry();
    if (!entry)
        return;
    if (!entry->isFolder())
        activateBook(entry->path, false);
    else
        enterFolder(folderPathOfRow(), false);
}

void Listbook::activateBook(const QString& path, bool needRepeat)
{
    if (host_->library().rowCount() == 0)
        return;
    // The first tap stores the path and stops; a second tap on the same book finds it equal and
    // goes on. Keys pass needRepeat as false and skip this.
    if (needRepeat && path != selectedBookPath) {
        selectedBookPath = path;
        return;
    }
    selectedBookPath = path;
    // The book that opens is the one at currentRow; the path argument serves the repeat check. A
    // caller must have set currentRow to the same book first.
    const BookListEntry* entry = currentEntry();
    if (entry)
        openBook(entry->path, currentRow);
}

void Listbook::enterFolder(const QString& path, bool needRepeat)
{
    BookLibrary& library = host_->library();
    if (library.rowCount() == 0)
        return;
    if (needRepeat && path != selectedFolderPath) {
        selectedFolderPath = path;
        return;
    }
    // After going up, the folder just left is the one to select in the new listing.
    selectedFolderPath = parentRowChosen ? library.currentFolder : path;
    pathToSelect = selectedFolderPath;
    // Has to follow the choice of selectedFolderPath, which needs the folder being left. Going up
    // from /books/a to /books thus selects /books/a in the new listing.
    library.currentFolder = path;
    clearEntries();
    host_->refreshList();
}

QString Listbook::folderPathOfRow()
{
    QString folder = host_->library().currentFolder;
    // The flag is shared state that enterFolder reads afterwards, so each call sets it anew.
    // Callers build the path from the current row right before entering the folder; a call for
    // another row in between would change which folder gets selected.
    parentRowChosen = false;
    const BookListEntry* entry = currentEntry();
    const QString name = entry ? entry->displayName : QString();
    if (name == QLatin1String(kParentName)) {
        parentRowChosen = true;
        folder = BookLibrary::folderUp(folder);
    } else {
        folder = joinPath(folder, name);
    }
    return folder;
}

void Listbook::updateSelectedPaths()
{
    // Keeps at most one of the two paths set, the one matching the current row. Without an entry
    // both stay as they were.
    const BookListEntry* entry = currentEntry();
    if (!entry)
        return;
    if (!entry->isFolder()) {
        selectedBookPath = entry->path;
        selectedFolderPath.clear();
    } else {
        selectedFolderPath = folderPathOfRow();
        selectedBookPath.clear();
    }
}

bool Listbook::openBook(const QString& path, int row)
{
    BookLibrary& library = host_->library();
    if (!host_->openInViewer(path)) {
        // When the book cannot be opened, the current folder becomes the book's own: /books/a.tlf
        // gives /books. A file directly under the root, or a path without a slash, gives "/".
        const int cut = path.lastIndexOf(QLatin1Char('/'));
        library.currentFolder = cut > 0 ? path.left(cut) : QStringLiteral("/");
        host_->switchMenuBar(true);
        return false;
    }
    host_->switchMenuBar(false);
    BookListEntry fresh;
    const BookListEntry* entry = nullptr;
    if (row >= 0 && row < library.rowCount()) {
        entry = &library.entries()[static_cast<std::size_t>(row)];
        // A row that has not been painted may still lack its header, so it is read here for the
        // caption. The entry pointer refers to the element being filled and sees the new texts.
        if (entry->title.isEmpty() && entry->author.isEmpty() && !entry->isFolder()) {
            BookLibrary::readBookHeader(entry->path, library.entries()[static_cast<std::size_t>(row)]);
        }
    } else {
        BookLibrary::readBookHeader(path, fresh);
        entry = &fresh;
    }
    // The caption comes before clearEntries because entry may point into the entries about to be
    // removed.
    host_->setCaption(entry->title + QStringLiteral(" - ") + entry->author);
    clearEntries();
    library.currentFolder.clear();
    host_->restorePendingFullScreen();
    return true;
}

void Listbook::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // A turn from 240x320 to 320x240 changes both sides, while a change of 240x320 to 240x300
    // alters one and needs no new listing. The old size is invalid when there was none before.
    const QSize old = event->oldSize();
    // Both sides changed: the screen was turned, and the row heights follow its shape.
    if (old.isValid() && old.width() != event->size().width() && old.height() != event->size().height()
        && isVisible() && host_->library().rowCount() > 0) {
        // Saved before the list is emptied, so the refill can return to the same book or, with no
        // book chosen, the same folder.
        pathToSelect = selectedBookPath.isEmpty() ? selectedFolderPath : selectedBookPath;
        clearEntries();
        host_->refreshList();
    }
}

bool Listbook::eventFilter(QObject* watched, QEvent* event)
{
    if (isVisible() && watched == filtered_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepted first, so that the event ends up ignored only if keyPressEvent says so; its
        // state is then the filter's answer.
        key->accept();
        keyPressEvent(key);
        // A key the list does not use goes on to the window.
        return key->isAccepted();
    }
    return QListWidget::eventFilter(watched, event);
}
