// The book-list menu bar: file operations, storage choice, folder navigation, sort orders, list
// sizes and hidden titles.
#include "reader/ui/menus/ListMenuBar.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/library/BookFileOperations.h"
#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/dialogs/memory_new.h"
#include "reader/ui/dialogs/version_new.h"

#include "reader/engine/records/FileCopy.h"
#include "reader/engine/state/EngineState.h"

#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/Storage.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

// Builds the menu bar over the book list and turns its entries into changes of the host's library,
// the viewer settings or files on disk. Entry states are worked out when a menu is about to open,
// so nothing has to track the selection in between. Folder, sort and hidden-title actions change
// shared state first and then call the host's refreshList, which lists again from that state. File
// operations go through a BookFileOperations object made afresh for each call. A book set aside
// for a later paste waits in the host's PendingMove, which the direct moves and the pasting of
// clipboard text borrow for their own paths.
bool resortInProgress = false;

namespace {

constexpr int kBarHeightPx = 32;
// 貼込 is offered for a destination (folder, "/" and name) below this many characters, or failing
// that below kPasteDestinationBytes bytes in the local 8-bit encoding.
constexpr int kPasteDestinationChars = 128;
constexpr int kPasteDestinationBytes = 254;

// The labels are narrow literals holding UTF-8 bytes, so they are decoded explicitly and do not
// depend on the locale.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The book folder of card slot `card`; empty when the slot is not configured.
QString cardBookFolder(int card)
{
    const QString root = platform::cardRoot(card);
    return root.isEmpty() ? QString() : platform::bookFilesDir(root);
}

QPushButton* makeFlatButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    // Without a focus policy a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(30, 28);
    return button;
}

} // namespace

// Internal storage must stay at index 0: storageIndexOf never tests that entry's root and falls
// back to it when nothing else matches.
QList<StorageChoice> storageChoices(const QStringList& mountPoints)
{
    QList<StorageChoice> choices;
    choices.append({ u(kInternalStorageLabel), BookFolders::bookFiles(), BookFolders::home() });
    struct Named {
        QString deviceName;
        StorageChoice choice;
    };
    // The device name is kept beside the choice because it is the sort key, while the label shown
    // for a card is another text.
    QList<Named> others;
    if (platform::isCardAvailable(platform::kSdCard, mountPoints)) {
        const QString root = platform::cardRoot(platform::kSdCard);
        others.append({ QStringLiteral("card"), { u(kSdCardLabel), platform::bookFilesDir(root), root } });
    }
    if (platform::isCardAvailable(platform::kCfCard, mountPoints)) {
        const QString root = platform::cardRoot(platform::kCfCard);
        others.append({ QStringLiteral("cf"), { u(kCfCardLabel), platform::bookFilesDir(root), root } });
    }
    for (const platform::MediaMount& medium : platform::otherMedia(mountPoints))
        others.append({ medium.name, { medium.name, medium.root, medium.root } });
    // Sorting by device name puts a medium called "Backup" before "card", then "cf", then one
    // called "usb". The stable sort leaves names that differ only in case in the order they were
    // appended: SD card, CF card, other media.
    std::stable_sort(others.begin(), others.end(), [](const Named& a, const Named& b) {
        return a.deviceName.compare(b.deviceName, Qt::CaseInsensitive) < 0;
    });
    for (const Named& named : others)
        choices.append(named.choice);
    return choices;
}

// Media can be mounted inside one another, so the longest matching root wins. With roots "/m/a" (4
// characters) and "/m/a/b" (6), a folder under "/m/a/b" lies under both and gets the second,
// whichever comes first in the list. Of two equally long roots the earlier one stays.
int storageIndexOf(const QList<StorageChoice>& choices, const QString& folder)
{
    int best = 0;
    int bestLength = -1;
    for (int i = 1; i < choices.size(); ++i) {
        const QString& root = choices[i].root;
        if (platform::isPathUnder(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = static_cast<int>(root.size());
        }
    }
    return best;
}

// The host's library must be usable already, since fillStorageCombo reads the current folder from
// it during construction. Menus, actions and tool widgets all get a Qt parent that leads back to
// this bar, so they are deleted with it and the destructor has nothing to do.
ListMenuBar::ListMenuBar(BookListHost* host, Listbook* list, QWidget* parent)
    : QMenuBar(parent)
    , host_(host)
    , list_(list)
{
    editMenu = new QMenu(u("編集"), this);
    QMenu* deleteMenu = new QMenu(u(" 削除"), editMenu);
    deleteTitleAction = deleteMenu->addAction(u(" タイトル"), this, &ListMenuBar::deldel);
    deleteBookmarkAction = deleteMenu->addAction(u(" しおり情報"), this, &ListMenuBar::delsiori);
    QMenu* moveMenu = new QMenu(u(" 移動"), editMenu);
    moveHardAction = moveMenu->addAction(u(" 本体へ"), this, &ListMenuBar::MoveHard);
    moveCfAction = moveMenu->addAction(u(" CFカードへ"), this, &ListMenuBar::MoveCFCard);
    moveSdAction = moveMenu->addAction(u(" SDカードへ"), this, &ListMenuBar::MoveSDCard);
    moveLaterAction = moveMenu->addAction(u(" 後で貼込"), this, &ListMenuBar::MoveLater);
    // addMenu returns the action that stands for the whole submenu; disabling it closes off the
    // entries below it at once.
    deleteMenuAction = editMenu->addMenu(deleteMenu);
    moveMenuAction = editMenu->addMenu(moveMenu);
    pasteAction = editMenu->addAction(u(" 貼込"), this, &ListMenuBar::Paste);

    settingsMenu = new QMenu(u("設定"), this);
    sizeMenu = new QMenu(u(" 表示切替"), settingsMenu);
    sizeSmall = sizeMenu->addAction(u(" 小"), this, &ListMenuBar::ChangeS);
    sizeMedium = sizeMenu->addAction(u(" 中"), this, &ListMenuBar::ChangeM);
    sizeLarge = sizeMenu->addAction(u(" 大"), this, &ListMenuBar::ChangeL);
    sortMenu = new QMenu(u(" 並べ替え"), settingsMenu);
    sortTitle = sortMenu->addAction(u("　題名(1行目)順"), this, &ListMenuBar::SortTitle);
    sortAuthor = sortMenu->addAction(u("　著者名(2行目)順"), this, &ListMenuBar::SortAu);
    sortTime = sortMenu->addAction(u("　日付順"), this, &ListMenuBar::SortTime);
    sortSize = sortMenu->addAction(u("　サイズ順"), this, &ListMenuBar::SortSize);
    sortName = sortMenu->addAction(u("　タイトル順"), this, &ListMenuBar::SortName);
    // No action group makes these exclusive, and a click toggles only the entry clicked. SetCheck
    // and SetChange set the marks again from the settings each time their menu opens.
    for (QAction* action :
        { sizeSmall, sizeMedium, sizeLarge, sortTitle, sortAuthor, sortTime, sortSize, sortName })
        action->setCheckable(true);
    QMenu* hiddenMenu = new QMenu(u(" 非表示"), settingsMenu);
    hideTitleAction = hiddenMenu->addAction(u(" 選択タイトルを非表示"), this, &ListMenuBar::titleHidden);
    showTitleAction = hiddenMenu->addAction(u(" 選択タイトルを表示"), this, &ListMenuBar::Hiddenshow);
    hiddenMenu->addAction(u(" 全非表示タイトルを一時表示"), this, &ListMenuBar::titleshow);
    hiddenMenu->addAction(u(" 全非表示タイトルを表示"), this, &ListMenuBar::allshow);
    hiddenMenu->addAction(u(" 一時表示を解除"), this, &ListMenuBar::Hiddenclear);
    settingsMenu->addMenu(sizeMenu);
    settingsMenu->addMenu(sortMenu);
    hiddenMenuAction = settingsMenu->addMenu(hiddenMenu);

    otherMenu = new QMenu(u("その他"), this);
    otherMenu->addAction(u(" メモリー情報"), this, &ListMenuBar::Memory);
    otherMenu->addAction(u(" バージョン情報"), this, &ListMenuBar::Version);

    // Nothing is offered before the first listing and the menus' own checks.
    deleteMenuAction->setEnabled(false);
    moveMenuAction->setEnabled(false);
    pasteAction->setEnabled(false);
    hiddenMenuAction->setEnabled(false);

    auto* tools = new QWidget(this);
    auto* layout = new QHBoxLayout(tools);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    upButton = makeFlatButton(tools);
    upButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton->setToolTip(u("上のフォルダへ"));
    sizeButton = makeFlatButton(tools);
    sizeButton->setText(u("表示"));
    sizeButton->setToolTip(u("表示切替"));
    folderCombo = new FolderComboBox(tools);
    folderCombo->setFocusPolicy(Qt::NoFocus);
    folderCombo->setFixedSize(150, 29);
    layout->addWidget(upButton);
    layout->addWidget(sizeButton);
    layout->addWidget(folderCombo);
    fillStorageCombo();

    addMenu(editMenu);
    addMenu(settingsMenu);
    addMenu(otherMenu);
    setCornerWidget(tools, Qt::TopRightCorner);
    setFixedHeight(kBarHeightPx);

    // These connections bring the entries up to date just before a menu appears. A slot called
    // directly skips that step, which is why the file operations check the current row again
    // themselves.
    connect(editMenu, &QMenu::aboutToShow, this, &ListMenuBar::popupshow);
    connect(settingsMenu, &QMenu::aboutToShow, this, &ListMenuBar::popupshow2);
    connect(sortMenu, &QMenu::aboutToShow, this, &ListMenuBar::SetCheck);
    connect(sizeMenu, &QMenu::aboutToShow, this, &ListMenuBar::SetChange);
    connect(upButton, &QPushButton::clicked, this, &ListMenuBar::RootS);
    connect(sizeButton, &QPushButton::clicked, this, &ListMenuBar::Change);
    // activated fires only on the user's choice, not when the box is filled by code, and also when
    // the current entry is chosen again. Choosing the same storage therefore leads back from a
    // subfolder to the storage's own folder.
    connect(folderCombo, qOverload<int>(&QComboBox::activated), this, &ListMenuBar::chooseStorage);
    pendingOutsideFolder = false;
}

ListMenuBar::~ListMenuBar() = default;

// The box's rows and choices_ share one index, which chooseStorage relies on, so both are always
// rebuilt together.
void ListMenuBar::fillStorageCombo()
{
    choices_ = storageChoices(platform::parseMountPoints(platform::readMountTable()));
    // Clearing and refilling would otherwise announce several changes of the current index;
    // signals stay blocked until the function returns.
    QSignalBlocker quiet(folderCombo);
    folderCombo->clear();
    for (const StorageChoice& choice : choices_)
        folderCombo->addItem(choice.label);
    folderCombo->setCurrentIndex(storageIndexOf(choices_, host_->library().currentFolder));
    folderCombo->setEnabled(choices_.size() > 1);
}

// The hidden-titles submenu follows at once, while the stored flag is read by popupshow the next
// time the edit menu opens.
void ListMenuBar::setListNotEmpty(bool notEmpty)
{
    listNotEmpty = notEmpty;
    hiddenMenuAction->setEnabled(notEmpty);
}

void ListMenuBar::setUpEnabled(bool enabled)
{
    upButton->setEnabled(enabled);
}

// Serves the storage box and curmove. An index outside choices_ is ignored; a valid one sets the
// folder before the refresh that lists it.
void ListMenuBar::chooseStorage(int index)
{
    if (index < 0 || index >= choices_.size())
        return;
    host_->library().currentFolder = choices_[index].folder;
    host_->refreshList();
}

// Finds a storage by its shown label. The first match wins, and an unknown label leaves the
// listing as it is.
void ListMenuBar::curmove(const QString& name)
{
    for (int i = 0; i < choices_.size(); ++i) {
        if (choices_[i].label == name) {
            chooseStorage(i);
            return;
        }
    }
}

// Relies on list rows and library entries having the same order and index. The result points into
// the library's entries, so fetch it anew after a refresh instead of keeping it.
const BookListEntry* ListMenuBar::currentEntry() const
{
    const BookLibrary& library = host_->library();
    const int row = list_->currentRow;
    if (row < 0 || row >= library.rowCount())
        return nullptr;
    return &library.entries()[static_cast<std::size_t>(row)];
}

// Deleting and moving need a book row, not a folder. Pasting has two sources: a waiting book whose
// file still exists, or else the clipboard's text. The move targets depend on the listed folder
// and on the cards present now.
void ListMenuBar::popupshow()
{
    const BookLibrary& library = host_->library();
    const BookListEntry* entry = currentEntry();
    const bool bookRow = listNotEmpty && entry && !entry->isFolder();
    deleteMenuAction->setEnabled(bookRow);
    moveMenuAction->setEnabled(bookRow);

    const PendingMove* pending = host_->pendingMove();
    if (!pending || platform::fileStatus(pending->pendingPath).kind != platform::FileKind::Regular) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        pasteAction->setEnabled(pending && listNotEmpty && clipboard && !clipboard->text().isEmpty());
    } else {
        // The waiting book counts as outside when no listed row has its path. With no rows the
        // earlier answer is kept, but pasting stays disabled then anyway through listNotEmpty.
        if (library.rowCount() > 0) {
            pendingOutsideFolder = std::none_of(library.entries().begin(), library.entries().end(),
                [&](const BookListEntry& row) { return row.path == pending->pendingPath; });
        }
        const QString& folder = library.currentFolder;
        // Either limit is enough. A folder of 120 characters and a name of 10 make 130, not below
        // 128, so the bytes decide: 130 one-byte characters pass, while two bytes each make 260
        // and fail.
        const bool shortEnough = folder.size() + pending->pendingName.size() < kPasteDestinationChars
            || platform::encodeFileName(folder).size() + platform::encodeFileName(pending->pendingName).size()
                < kPasteDestinationBytes;
        pasteAction->setEnabled(listNotEmpty && pendingOutsideFolder && shortEnough);
    }

    const QString& folder = library.currentFolder;
    // A card slot that is not configured has an empty book folder and counts as outside; its move
    // entry still stays disabled, because the card must be available as well.
    const auto outside = [&folder](const QString& bookFolder) {
        return bookFolder.isEmpty() || !platform::isPathUnder(folder, bookFolder);
    };
    notInInternal = outside(BookFolders::bookFiles());
    notInCf = outside(cardBookFolder(platform::kCfCard));
    notInSd = outside(cardBookFolder(platform::kSdCard));
    moveHardAction->setEnabled(notInInternal);
    cfAvailable = platform::isCardAvailable(platform::kCfCard);
    sdAvailable = platform::isCardAvailable(platform::kSdCard);
    moveCfAction->setEnabled(cfAvailable && notInCf);
    moveSdAction->setEnabled(sdAvailable && notInSd);
}

// Folders may be hidden as well as books, so isFolder is not asked here. Row 0 is refused while
// the listing can go up, and a storage root is refused on any row. For example, row 0 is offered
// only in a folder with no way up.
void ListMenuBar::popupshow2()
{
    const BookListEntry* entry = currentEntry();
    const bool offered = entry && (list_->currentRow != 0 || !host_->library().canGoUp())
        && !BookLibrary::isStorageRoot(entry->path);
    hideTitleAction->setEnabled(offered);
    showTitleAction->setEnabled(offered);
}

void ListMenuBar::SetCheck()
{
    const int key = viewerSettings() ? viewerSettings()->bookListSort : 0;
    // The position in this array is the stored sort key, so 0 marks the name order and 4 the
    // author order. Reordering the array would mark the wrong entry; a key outside 0 to 4 marks
    // none.
    QAction* const byKey[] = { sortName, sortTime, sortSize, sortTitle, sortAuthor };
    for (int i = 0; i < 5; ++i)
        byKey[i]->setChecked(i == key);
}

void ListMenuBar::SetChange()
{
    const int size = viewerSettings() ? viewerSettings()->listFontSize : 0;
    sizeSmall->setChecked(size == 0);
    sizeMedium->setChecked(size == 1);
    sizeLarge->setChecked(size == 2);
}

void ListMenuBar::RootS()
{
    BookLibrary& library = host_->library();
    if (!library.canGoUp())
        return;
    // The folder left is the row to select in its parent.
    list_->pathToSelect = library.currentFolder;
    // Replaced only after the old folder went into pathToSelect, and before refreshList, which
    // lists the new one.
    library.currentFolder = BookLibrary::folderUp(library.currentFolder);
    host_->refreshList();
}

// The new key is stored before the rebuild that uses it. Without viewer settings there is nowhere
// to keep it, so nothing happens.
void ListMenuBar::sortBy(int key)
{
    if (!viewerSettings())
        return;
    setBookListSort(key);
    resortInProgress = true;
    host_->refreshList();
    // The flag covers only what runs inside refreshList; work queued for later would already see
    // it false.
    resortInProgress = false;
}

void ListMenuBar::SortName()
{
    sortBy(kSortByName);
}

void ListMenuBar::SortTime()
{
    sortBy(kSortByTime);
}

void ListMenuBar::SortSize()
{
    sortBy(kSortBySize);
}

void ListMenuBar::SortTitle()
{
    sortBy(kSortByTitle);
}

void ListMenuBar::SortAu()
{
    sortBy(kSortByAuthor);
}

// Stores the clamped size first, because applyListFont is given no size. The rows stay the same,
// so no new listing is made.
void ListMenuBar::setListSize(int size)
{
    if (!viewerSettings())
        return;
    setListFontSize(clampListFontSize(size));
    list_->applyListFont();
}

void ListMenuBar::ChangeS()
{
    setListSize(0);
}

void ListMenuBar::ChangeM()
{
    setListSize(1);
}

void ListMenuBar::ChangeL()
{
    setListSize(2);
}

void ListMenuBar::Change()
{
    if (!viewerSettings())
        return;
    // Steps 0, 1, 2 and back to 0: from 2 the sum is 3, and 3 % 3 is 0. Clamping first brings a
    // stored value that is out of range back before the step.
    setListSize((clampListFontSize(viewerSettings()->listFontSize) + 1) % 3);
}

void ListMenuBar::Memory()
{
    auto* dialog = new memory_new(this, "", true);
    const auto* item = dynamic_cast<const BookListItem*>(list_->currentItem());
    // The cast gives null both for no current item and for an item of another class; either way -1
    // is passed as the row.
    dialog->showListing(host_->library().entries(), item ? item->row : -1);
    execMenuDialog(dialog, "メモリー情報");
}

void ListMenuBar::Version()
{
    auto* dialog = new version_new(this, "", true);
    dialog->setListHost(host_);
    execMenuDialog(dialog, "ルーメンリーダーのバージョン情報");
}

// The returned object holds a callback that captures this bar, so it is used at once and not
// stored. A path given to the callback becomes the row to select before the refresh; an empty one
// leaves an earlier pathToSelect in place.
BookFileOperations ListMenuBar::operations()
{
    // Takes the place of the host's record when it has none. Being static, it outlives each
    // returned object.
    static PendingMove nothingPending;
    PendingMove* pending = host_->pendingMove();
    return BookFileOperations(
        host_->library(), pending ? *pending : nothingPending, window(), [this](const QString& select) {
            if (!select.isEmpty())
                list_->pathToSelect = select;
            host_->refreshList();
        });
}

void ListMenuBar::cautionMessage()
{
    operations().cautionMessage();
}

void ListMenuBar::deldel()
{
    const BookListEntry* entry = currentEntry();
    if (!entry || entry->isFolder() || list_->selectedBookPath.isEmpty())
        return;
    // The path comes from the list's selection and the title from the current row, hence both
    // checks above. Any new listing is left to the callback from operations().
    operations().deleteTitle(true, list_->selectedBookPath, entry->title);
}

void ListMenuBar::delsiori()
{
    const BookListEntry* entry = currentEntry();
    if (!entry || entry->isFolder())
        return;
    operations().deleteBookmarkInfo(entry->path, entry->title);
}

// A negative card means internal storage; other values are card slots. The card is tested again
// here because it may have been taken out since the menu opened.
void ListMenuBar::moveSelectedTo(int card)
{
    PendingMove* pending = host_->pendingMove();
    const BookListEntry* entry = currentEntry();
    if (!pending || !entry || entry->isFolder() || list_->selectedBookPath.isEmpty())
        return;
    if (card >= 0 && !platform::isCardAvailable(card))
        return;
    const QString folder = card < 0 ? BookFolders::bookFiles() : cardBookFolder(card);
    // A card without its book folder gets one, as the listing of the card would make it.
    QDir().mkpath(folder);
    pastingNewText = false;
    // The shared pendingPath holds this book during the move and is cleared afterwards whatever
    // the result. A book set aside earlier by MoveLater therefore no longer waits after a direct
    // move.
    pending->pendingPath = list_->selectedBookPath;
    operations().moveBook(list_->selectedBookPath, entry->title, folder + QLatin1Char('/'), true);
    pending->pendingPath.clear();
}

void ListMenuBar::MoveHard()
{
    moveSelectedTo(-1);
}

void ListMenuBar::MoveCFCard()
{
    moveSelectedTo(platform::kCfCard);
}

void ListMenuBar::MoveSDCard()
{
    moveSelectedTo(platform::kSdCard);
}

// Only records the book; its file stays untouched until Paste.
void ListMenuBar::MoveLater()
{
    PendingMove* pending = host_->pendingMove();
    const BookListEntry* entry = currentEntry();
    if (!pending || !entry || entry->isFolder() || list_->selectedBookPath.isEmpty())
        return;
    pending->pendingPath = list_->selectedBookPath;
    // The name keeps its leading slash: "/books/a.txt" gives "/a.txt". popupshow counts on this
    // when it adds the lengths of folder and name, since the separator is then included.
    pending->pendingName = pending->pendingPath.mid(pending->pendingPath.lastIndexOf(QLatin1Char('/')));
    pending->pendingTitle = entry->title;
    pendingOutsideFolder = true;
}

// A waiting book goes before the clipboard: text is used only when no book waits. For text,
// pendingPath is borrowed to hold the new file's path, and pastingNewText tells the two cases
// apart further down.
void ListMenuBar::Paste()
{
    PendingMove* pending = host_->pendingMove();
    if (!pending)
        return;
    BookLibrary& library = host_->library();
    pastingNewText = false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // The new book goes into the listed folder itself: the name is made under "<folder>/".
    QString folder = library.currentFolder;
    // The test keeps a folder that already ends in a slash, such as "/", from becoming "//".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A book set aside that is gone meanwhile (deleted, its card taken out) no longer waits: the
    // entry was offered for the clipboard's text then.
    if (!pending->pendingPath.isEmpty()
        && platform::fileStatus(pending->pendingPath).kind != platform::FileKind::Regular)
        pending->pendingPath.clear();
    if (!text.isEmpty() && pending->pendingPath.isEmpty()) {
        std::string name;
        // If no name can be made, pendingPath stays empty and the next check ends the paste
        // without writing anything.
        if (makeBackupName(platform::encodeFileName(folder).toStdString(), ".txt", name)) {
            pending->pendingPath = platform::decodeFileName(QByteArray::fromStdString(name));
            pastingNewText = true;
        }
    }
    if (pending->pendingPath.isEmpty())
        return;
    // A book pasted into the folder it is in stays where it is, still waiting.
    for (const BookListEntry& row : library.entries())
        if (row.path == pending->pendingPath)
            return;
    // A move lists the target folder itself with the moved book as the current row; listing it again
    // here would lose that row.
    bool listed = false;
    if (!pastingNewText)
        listed = operations().moveBook(pending->pendingPath, pending->pendingTitle, folder, false);
    pendingOutsideFolder = false;
    // The new file becomes the row to select only when it was written, and this must be set before
    // the refresh below.
    if (pastingNewText && operations().writePastedText(pending->pendingPath, text))
        list_->pathToSelect = pending->pendingPath;
    // Cleared even when the move or the writing failed, so pasting the book again needs another
    // MoveLater.
    pending->pendingPath.clear();
    if (!listed)
        host_->refreshList();
}

void ListMenuBar::titleHidden()
{
    const BookListEntry* entry = currentEntry();
    if (!entry || entry->path.isEmpty())
        return;
    operations().hideTitle(entry->path);
    host_->refreshList();
}

// Takes just this path out of the hidden titles; the others stay hidden.
void ListMenuBar::Hiddenshow()
{
    const BookListEntry* entry = currentEntry();
    if (!entry || entry->path.isEmpty())
        return;
    removeHiddenTitle(host_->library().hiddenTitles, entry->path);
    host_->refreshList();
}

// Leaves the set of hidden titles as it is, so Hiddenclear can bring the hiding back.
void ListMenuBar::titleshow()
{
    host_->library().showHiddenTitles = true;
    host_->refreshList();
}

// Forgets which titles were hidden, so unlike titleshow it cannot be undone with Hiddenclear. The
// temporary display is switched off too, so titles hidden later disappear at once.
void ListMenuBar::allshow()
{
    host_->library().showHiddenTitles = false;
    host_->library().hiddenTitles.clear();
    host_->refreshList();
}

void ListMenuBar::Hiddenclear()
{
    host_->library().showHiddenTitles = false;
    host_->refreshList();
}
