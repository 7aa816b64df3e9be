// The book-list menu bar: storage choice, folder navigation, sort orders and list sizes. The file
// operations and the hidden-title entries are present and stay disabled until they are built.
#include "reader/ui/menus/mainmenubar.h"

#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/dialogs/memory_new.h"
#include "reader/ui/dialogs/version_new.h"

#include "reader/engine/state/EngineState.h"

#include "platform/PlatformPaths.h"
#include "platform/Storage.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

// Turns choices in the book list's menus, buttons and storage box into changes of the library's
// current folder or of theSettings, then has the list show them. Folder and sort changes go
// through the host's refreshList, while a size change only reapplies the list's font. The marks of
// the sort and size menus are worked out each time those menus open. This flag is true only while
// sortBy's refreshList call runs, so that code reached from it can tell a new sort order from
// another refresh.
bool resortInProgress = false;

namespace {

constexpr int kBarHeightPx = 32;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QPushButton* makeFlatButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(30, 28);
    return button;
}

} // namespace

// Internal storage is appended first and kept out of the sort, so it is index 0 whatever is
// mounted; storageIndexOf depends on that. A card opens at its book folder, another medium at its
// root.
QList<StorageChoice> storageChoices(const QStringList& mountPoints)
{
    QList<StorageChoice> choices;
    choices.append({ u(kInternalStorageLabel), BookFolders::bookFiles(), BookFolders::home() });
    struct Named {
        QString deviceName;
        StorageChoice choice;
    };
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
    // Sorts by device name, not by the label shown: a medium named Backup comes before the SD
    // card, whose key is card, and the CF card, whose key is cf. Equal names keep the order in
    // which they were added.
    std::stable_sort(others.begin(), others.end(), [](const Named& a, const Named& b) {
        return a.deviceName.compare(b.deviceName, Qt::CaseInsensitive) < 0;
    });
    for (const Named& named : others)
        choices.append(named.choice);
    return choices;
}

// Roots can lie inside one another, so the longest root containing the folder wins: if roots of 8
// and 10 characters both contain it, the second is chosen. The loop starts at 1 because index 0,
// internal storage, is the answer when nothing else matches.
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

// The host must already have its library when the bar is built, because fillStorageCombo reads the
// current folder from it here. The list is only stored at this point and used by later slots.
mainmenubar::mainmenubar(BookListHost* host, Listbook* list, QWidget* parent)
    : QMenuBar(parent)
    , host_(host)
    , list_(list)
{
    editMenu = new QMenu(u("編集"), this);
    QMenu* deleteMenu = new QMenu(u(" 削除"), editMenu);
    deleteMenu->addAction(u(" タイトル"));
    deleteMenu->addAction(u(" しおり情報"));
    QMenu* moveMenu = new QMenu(u(" 移動"), editMenu);
    moveMenu->addAction(u(" 本体へ"));
    moveMenu->addAction(u(" CFカードへ"));
    moveMenu->addAction(u(" SDカードへ"));
    moveMenu->addAction(u(" 後で貼込"));
    deleteMenuAction = editMenu->addMenu(deleteMenu);
    moveMenuAction = editMenu->addMenu(moveMenu);
    pasteAction = editMenu->addAction(u(" 貼込"));

    settingsMenu = new QMenu(u("設定"), this);
    sizeMenu = new QMenu(u(" 表示切替"), settingsMenu);
    sizeSmall = sizeMenu->addAction(u(" 小"), this, &mainmenubar::ChangeS);
    sizeMedium = sizeMenu->addAction(u(" 中"), this, &mainmenubar::ChangeM);
    sizeLarge = sizeMenu->addAction(u(" 大"), this, &mainmenubar::ChangeL);
    sortMenu = new QMenu(u(" 並べ替え"), settingsMenu);
    sortTitle = sortMenu->addAction(u("　題名(1行目)順"), this, &mainmenubar::SortTitle);
    sortAuthor = sortMenu->addAction(u("　著者名(2行目)順"), this, &mainmenubar::SortAu);
    sortTime = sortMenu->addAction(u("　日付順"), this, &mainmenubar::SortTime);
    sortSize = sortMenu->addAction(u("　サイズ順"), this, &mainmenubar::SortSize);
    sortName = sortMenu->addAction(u("　タイトル順"), this, &mainmenubar::SortName);
    // Qt flips the mark of a checkable action when it is chosen. SetCheck and SetChange put the
    // marks right when the submenu next opens.
    for (QAction* action :
        { sizeSmall, sizeMedium, sizeLarge, sortTitle, sortAuthor, sortTime, sortSize, sortName })
        action->setCheckable(true);
    QMenu* hiddenMenu = new QMenu(u(" 非表示"), settingsMenu);
    for (const char* label : { " 選択タイトルを非表示", " 選択タイトルを表示", " 全非表示タイトルを一時表示",
             " 全非表示タイトルを表示", " 一時表示を解除" })
        hiddenMenu->addAction(u(label));
    settingsMenu->addMenu(sizeMenu);
    settingsMenu->addMenu(sortMenu);
    hiddenMenuAction = settingsMenu->addMenu(hiddenMenu);

    otherMenu = new QMenu(u("その他"), this);
    otherMenu->addAction(u(" メモリー情報"), this, &mainmenubar::Memory);
    otherMenu->addAction(u(" バージョン情報"), this, &mainmenubar::Version);

    // The file operations and the hidden titles come with their own dialogs and questions; until
    // then their entries are shown disabled.
    for (QAction* action : deleteMenu->actions() + moveMenu->actions() + hiddenMenu->actions())
        action->setEnabled(false);
    pasteAction->setEnabled(false);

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
    // Has to follow the creation of folderCombo, which it fills.
    fillStorageCombo();

    addMenu(editMenu);
    addMenu(settingsMenu);
    addMenu(otherMenu);
    setCornerWidget(tools, Qt::TopRightCorner);
    setFixedHeight(kBarHeightPx);

    connect(editMenu, &QMenu::aboutToShow, this, &mainmenubar::popupshow);
    connect(settingsMenu, &QMenu::aboutToShow, this, &mainmenubar::popupshow2);
    connect(sortMenu, &QMenu::aboutToShow, this, &mainmenubar::SetCheck);
    connect(sizeMenu, &QMenu::aboutToShow, this, &mainmenubar::SetChange);
    connect(upButton, &QPushButton::clicked, this, &mainmenubar::RootS);
    connect(sizeButton, &QPushButton::clicked, this, &mainmenubar::Change);
    // activated reports only choices made by the user, and also when the current item is picked
    // again, so choosing the same storage returns to its starting folder.
    connect(folderCombo, qOverload<int>(&QComboBox::activated), this, &mainmenubar::chooseStorage);
    pendingOutsideFolder = false;
}

mainmenubar::~mainmenubar() = default;

// Reads the mount table anew and rebuilds choices_ and the combo together, since chooseStorage
// uses a combo index directly as an index into choices_. Signals are blocked while the rows
// change, and with a single storage the combo is disabled.
void mainmenubar::fillStorageCombo()
{
    choices_ = storageChoices(platform::parseMountPoints(platform::readMountTable()));
    QSignalBlocker quiet(folderCombo);
    folderCombo->clear();
    for (const StorageChoice& choice : choices_)
        folderCombo->addItem(choice.label);
    folderCombo->setCurrentIndex(storageIndexOf(choices_, host_->library().currentFolder));
    folderCombo->setEnabled(choices_.size() > 1);
}

void mainmenubar::setListNotEmpty(bool notEmpty)
{
    listNotEmpty = notEmpty;
}

void mainmenubar::setUpEnabled(bool enabled)
{
    upButton->setEnabled(enabled);
}

void mainmenubar::chooseStorage(int index)
{
    // A combo box without a selection has index -1, which is ignored here along with any index
    // past the list.
    if (index < 0 || index >= choices_.size())
        return;
    host_->library().currentFolder = choices_[index].folder;
    host_->refreshList();
}

void mainmenubar::curmove(const QString& name)
{
    // The first storage with a matching label is taken; an unknown name changes nothing.
    for (int i = 0; i < choices_.size(); ++i) {
        if (choices_[i].label == name) {
            chooseStorage(i);
            return;
        }
    }
}

void mainmenubar::popupshow()
{
    // Deleting, moving and pasting books are not offered yet.
    deleteMenuAction->setEnabled(false);
    moveMenuAction->setEnabled(false);
    pasteAction->setEnabled(false);
}

void mainmenubar::popupshow2()
{
    hiddenMenuAction->setEnabled(false);
}

void mainmenubar::SetCheck()
{
    const int key = theSettings ? theSettings->bookListSort : 0;
    // The position in this array is the stored sort key, so its order has to agree with the
    // kSortBy constants: key 3 marks sortTitle. A key outside 0 to 4 leaves every entry unmarked.
    QAction* const byKey[] = { sortName, sortTime, sortSize, sortTitle, sortAuthor };
    for (int i = 0; i < 5; ++i)
        byKey[i]->setChecked(i == key);
}

void mainmenubar::SetChange()
{
    const int size = theSettings ? theSettings->listFontSize : 0;
    sizeSmall->setChecked(size == 0);
    sizeMedium->setChecked(size == 1);
    sizeLarge->setChecked(size == 2);
}

// Stores the folder being left before folderUp replaces it, and refreshes last, when both values
// are in place.
void mainmenubar::RootS()
{
    BookLibrary& library = host_->library();
    if (!library.canGoUp())
        return;
    // The folder left is the row to select in its parent.
    list_->pathToSelect = library.currentFolder;
    library.currentFolder = BookLibrary::folderUp(library.currentFolder);
    host_->refreshList();
}

// The key is stored before the refresh, so the rebuilt list can use it. Without settings there is
// nowhere to keep the key, and the list is left alone.
void mainmenubar::sortBy(int key)
{
    if (!theSettings)
        return;
    theSettings->bookListSort = key;
    resortInProgress = true;
    host_->refreshList();
    resortInProgress = false;
}

void mainmenubar::SortName()
{
    sortBy(kSortByName);
}

void mainmenubar::SortTime()
{
    sortBy(kSortByTime);
}

void mainmenubar::SortSize()
{
    sortBy(kSortBySize);
}

void mainmenubar::SortTitle()
{
    sortBy(kSortByTitle);
}

void mainmenubar::SortAu()
{
    sortBy(kSortByAuthor);
}

// Clamps before storing, so a size set here is one that clampListFontSize allows.
void mainmenubar::setListSize(int size)
{
    if (!theSettings)
        return;
    theSettings->listFontSize = clampListFontSize(size);
    list_->applyListFont();
}

void mainmenubar::ChangeS()
{
    setListSize(0);
}

void mainmenubar::ChangeM()
{
    setListSize(1);
}

void mainmenubar::ChangeL()
{
    setListSize(2);
}

void mainmenubar::Change()
{
    if (!theSettings)
        return;
    // Steps through the three sizes and wraps: 0 becomes 1, 1 becomes 2, and 2 gives 3 % 3, back
    // to 0. Clamping first gives a stray stored value a defined starting point.
    setListSize((clampListFontSize(theSettings->listFontSize) + 1) % 3);
}

void mainmenubar::Memory()
{
    auto* dialog = new memory_new(this, "", true);
    // The cast gives null when there is no current item or when it is not a BookListItem; the
    // dialog then receives row -1 in place of a selection.
    const auto* item = dynamic_cast<const BookListItem*>(list_->currentItem());
    dialog->showListing(host_->library().entries(), item ? item->row : -1);
    execMenuDialog(dialog, "メモリー情報");
}

void mainmenubar::Version()
{
    auto* dialog = new version_new(this, "", true);
    // The host is handed over before execMenuDialog, so the dialog has it when it is shown.
    dialog->setListHost(host_);
    execMenuDialog(dialog, "ルーメンリーダーのバージョン情報");
}
