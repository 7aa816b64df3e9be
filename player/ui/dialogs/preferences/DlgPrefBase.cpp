// The preferences form's widgets, layouts and tab order.
#include "player/ui/dialogs/preferences/DlgPrefBase.h"

#include "player/core/GlobalObj.h"

#include "platform/widgets/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The form's sizes in pixels of the screen: the text of each widget comes in the desktop's font.
constexpr int ReferenceButtonWidthPx = 100;
// Used as the minimum height of the five source check boxes, so the two rows without a button keep
// the same least height as the three that have one.
constexpr int SourceRowHeightPx = 38;
// How far the tune-name option stands in under the effect option.
constexpr int DisplayIndentPx = 20;

// Returns the pointer with its own type, so a widget can be created, named and assigned to its
// member in one statement. The name is read as Latin-1.
template <class Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The page starts as a child of the tab widget but is not the tab itself: the constructor fills it
// and then passes it through platform::scrollingPage, whose result goes to addTab.
QWidget* page(QTabWidget* tabs, const char* name)
{
    return named(new QWidget(tabs), name);
}

// A group box whose widgets sit in a grid within a vertical column.
QGridLayout* groupGrid(QGroupBox* group)
{
    // Passing the group to the constructor installs the column as the group's layout. The grid is
    // made without a parent and belongs to the column once addLayout has taken it. A widget can
    // have only one layout, so this may be called once per group.
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    column->addLayout(grid);
    return grid;
}

// Installed directly on the page. Each page puts its groups in the top rows and then gives the
// next, empty row a stretch of 1, so that spare height collects below the groups instead of
// pulling them apart.
QGridLayout* pageGrid(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    return grid;
}

} // namespace

DlgPrefBase::DlgPrefBase(
    int resolutionScale, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null name falls back to the class name, so the dialog can still be found by object name.
    setObjectName(QLatin1String(name ? name : "DlgPrefBase"));
    setModal(modal);
    // A scale of 0 or less counts as 1, which keeps the size from collapsing. A scale of 2 opens
    // the dialog at 1020 by 1000; resize sets only the starting size, and the user can still
    // change it.
    const int scale = qMax(1, resolutionScale);
    resize(510 * scale, 500 * scale);

    m_tabWidget = named(new QTabWidget(this), "m_tabWidget");

    // "List View"
    QWidget* listPage = page(m_tabWidget, "tab");
    QGridLayout* listGrid = pageGrid(listPage);
    groupListKey = named(new QGroupBox(listPage), "groupListKey");
    QGridLayout* grid = groupGrid(groupListKey);
    m_lbCancelKey = named(new QLabel(groupListKey), "m_lbCancelKey");
    m_cbCancelKey = named(new QComboBox(groupListKey), "m_cbCancelKey");
    m_lbLRKey = named(new QLabel(groupListKey), "m_lbLRKey");
    m_cbLRKey = named(new QComboBox(groupListKey), "m_cbLRKey");
    grid->addWidget(m_lbCancelKey, 0, 0);
    grid->addWidget(m_cbCancelKey, 1, 0);
    grid->addWidget(m_lbLRKey, 2, 0);
    grid->addWidget(m_cbLRKey, 3, 0);
    listGrid->addWidget(groupListKey, 0, 0);
    groupListView = named(new QGroupBox(listPage), "groupListView");
    grid = groupGrid(groupListView);
    m_lbChangeScreen = named(new QLabel(groupListView), "m_lbChangeScreen");
    m_cbChangeScreen = named(new QComboBox(groupListView), "m_cbChangeScreen");
    m_chkPlaylistSort = named(new QCheckBox(groupListView), "m_chkPlaylistSort");
    grid->addWidget(m_lbChangeScreen, 0, 0);
    grid->addWidget(m_cbChangeScreen, 1, 0);
    grid->addWidget(m_chkPlaylistSort, 2, 0);
    listGrid->addWidget(groupListView, 1, 0);
    listGrid->setRowStretch(2, 1);
    // The tab gets an empty label here. languageChange sets the labels by index, 0 to 3, so the
    // order of the four addTab calls must match the indexes used there.
    m_tabWidget->addTab(platform::scrollingPage(listPage), QString());

    // "Playing View"
    QWidget* playPage = page(m_tabWidget, "tab_2");
    QGridLayout* playGrid = pageGrid(playPage);
    groupPlayKey = named(new QGroupBox(playPage), "groupPlayKey");
    grid = groupGrid(groupPlayKey);
    m_lbJogKey = named(new QLabel(groupPlayKey), "m_lbJogKey");
    m_cbJogKey = named(new QComboBox(groupPlayKey), "m_cbJogKey");
    m_chkNonStopList = named(new QCheckBox(groupPlayKey), "m_chkNonStopList");
    grid->addWidget(m_lbJogKey, 0, 0);
    grid->addWidget(m_cbJogKey, 1, 0);
    grid->addWidget(m_chkNonStopList, 2, 0);
    playGrid->addWidget(groupPlayKey, 0, 0);
    // The display options: the tune-name option is indented under the effect option it depends on.
    GroupBox5 = named(new QGroupBox(playPage), "GroupBox5");
    m_Check6 = named(new QCheckBox(GroupBox5), "m_Check6");
    m_Check7 = named(new QCheckBox(GroupBox5), "m_Check7");
    m_Check8 = named(new QCheckBox(GroupBox5), "m_Check8");
    grid = groupGrid(GroupBox5);
    // The grid has two columns. The first and last options span both; row 1 has a fixed 20 pixel
    // spacer in column 0 and its option in column 1, which produces the indent. Column 1 takes the
    // spare width.
    grid->addWidget(m_Check6, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(DisplayIndentPx, 0, QSizePolicy::Fixed), 1, 0);
    grid->addWidget(m_Check7, 1, 1);
    grid->addWidget(m_Check8, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    playGrid->addWidget(GroupBox5, 1, 0);
    playGrid->setRowStretch(2, 1);
    m_tabWidget->addTab(platform::scrollingPage(playPage), QString());

    // "Library"
    QWidget* libraryPage = page(m_tabWidget, "tab_3");
    QGridLayout* libraryGrid = pageGrid(libraryPage);
    GroupBox6 = named(new QGroupBox(libraryPage), "GroupBox6");
    grid = groupGrid(GroupBox6);
    m_Check1 = named(new QCheckBox(GroupBox6), "m_Check1");
    m_Check2 = named(new QCheckBox(GroupBox6), "m_Check2");
    m_Check3 = named(new QCheckBox(GroupBox6), "m_Check3");
    btnCF = named(new QPushButton(GroupBox6), "btnCF");
    m_Check4 = named(new QCheckBox(GroupBox6), "m_Check4");
    btnSD = named(new QPushButton(GroupBox6), "btnSD");
    m_Check5 = named(new QCheckBox(GroupBox6), "m_Check5");
    btn = named(new QPushButton(GroupBox6), "btn");
    TextLabel1 = named(new QLabel(GroupBox6), "TextLabel1");
    m_Lb = named(new QLabel(GroupBox6), "m_Lb");
    // By default QLabel guesses from the content whether a text is rich text. Plain text shows
    // characters such as < and & exactly as they are.
    m_Lb->setTextFormat(Qt::PlainText);
    // Three columns: check box, stretching middle, button. A source without a button spans all
    // three; one with a button spans two and leaves column 2 to it. Row 5 has a label in column 0
    // and m_Lb across the other two.
    grid->addWidget(m_Check1, 0, 0, 1, 3);
    grid->addWidget(m_Check2, 1, 0, 1, 3);
    grid->addWidget(m_Check3, 2, 0, 1, 2);
    grid->addWidget(btnCF, 2, 2);
    grid->addWidget(m_Check4, 3, 0, 1, 2);
    grid->addWidget(btnSD, 3, 2);
    grid->addWidget(m_Check5, 4, 0, 1, 2);
    grid->addWidget(btn, 4, 2);
    grid->addWidget(TextLabel1, 5, 0);
    grid->addWidget(m_Lb, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // This button stays at exactly 100 pixels, while the two below have that only as a lower limit
    // and may become wider for a longer text or larger font.
    btnCF->setFixedWidth(ReferenceButtonWidthPx);
    for (QPushButton* button : { btnSD, btn })
        button->setMinimumWidth(ReferenceButtonWidthPx);
    for (QCheckBox* check : { m_Check1, m_Check2, m_Check3, m_Check4, m_Check5 })
        check->setMinimumHeight(SourceRowHeightPx);
    libraryGrid->addWidget(GroupBox6, 0, 0);
    GroupBox7 = named(new QGroupBox(libraryPage), "GroupBox7");
    grid = groupGrid(GroupBox7);
    lb = named(new QLabel(GroupBox7), "lb");
    m_Lb_2 = named(new QLabel(GroupBox7), "m_Lb_2");
    btnExec = named(new QPushButton(GroupBox7), "btnExec");
    grid->addWidget(lb, 0, 0);
    grid->addWidget(m_Lb_2, 0, 1);
    grid->addWidget(btnExec, 0, 2);
    grid->setColumnStretch(1, 1);
    libraryGrid->addWidget(GroupBox7, 1, 0);
    libraryGrid->setRowStretch(2, 1);
    m_tabWidget->addTab(platform::scrollingPage(libraryPage), QString());

    // "Etc"
    QWidget* etcPage = page(m_tabWidget, "tab_4");
    QGridLayout* etcGrid = pageGrid(etcPage);
    GroupBufSize = named(new QGroupBox(etcPage), "GroupBufSize");
    grid = groupGrid(GroupBufSize);
    m_sliderBufSize = named(new QSlider(Qt::Horizontal, GroupBufSize), "m_sliderBufSize");
    m_sliderBufSize->setTickPosition(QSlider::TicksAbove);
    m_labelBufSize = named(new QLabel(GroupBufSize), "m_labelBufSize");
    m_labelBufSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_sliderBufSize, 0, 0);
    grid->addWidget(m_labelBufSize, 0, 1);
    // The slider takes the spare width, and the label keeps to what its text needs.
    grid->setColumnStretch(0, 1);
    etcGrid->addWidget(GroupBufSize, 0, 0);
    etcGrid->setRowStretch(1, 1);
    m_tabWidget->addTab(platform::scrollingPage(etcPage), QString());

    buttonBox
        = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");
    // accept is virtual, so although the base class is named here, OK on a DlgPref runs
    // DlgPref::accept with its input checks.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &DlgPrefBase::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &DlgPrefBase::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_tabWidget);
    layout->addWidget(buttonBox);

    // Has to come after every widget and tab exists: it uses the member pointers without checking
    // them and sets tab labels by index.
    languageChange();

    // The keyboard order differs from the page order: after the tab widget come the Library
    // controls, then List View, Playing View and Etc. It is set once all pages are in the tab
    // widget, because moving a widget to another parent can change the focus chain. A new control
    // should be added here in its place.
    QWidget* order[] = { m_tabWidget, m_Check1, m_Check2, m_Check3, btnCF, m_Check4, btnSD, m_Check5, btn,
        btnExec, m_cbCancelKey, m_cbLRKey, m_cbChangeScreen, m_chkPlaylistSort, m_cbJogKey, m_chkNonStopList,
        m_Check6, m_Check7, m_Check8, m_sliderBufSize };
    // Each step places a widget directly after its predecessor, so the pairs must be linked from
    // front to back. With 20 entries, i runs from 1 (m_tabWidget, m_Check1) to 19 (m_Check8,
    // m_sliderBufSize).
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// tr is resolved for the class it is written in, so these texts are looked up under DlgPrefBase
// even when the object is a DlgPref. TextLabel1, m_Lb and m_Lb_2 get no text here.
void DlgPrefBase::languageChange()
{
    setWindowTitle(tr("Preferences"));
    groupListKey->setTitle(tr("Key Settings"));
    m_lbCancelKey->setText(tr("Cancel Key"));
    m_lbLRKey->setText(tr("Left/Right Cursor Key"));
    groupListView->setTitle(tr("View Settings"));
    m_lbChangeScreen->setText(tr("Playback Starting View"));
    m_chkPlaylistSort->setText(tr("Enable sort in playlist"));
    m_tabWidget->setTabText(0, tr("List View"));

    groupPlayKey->setTitle(tr("Key Settings"));
    m_lbJogKey->setText(tr("Shuttle Key"));
    m_chkNonStopList->setText(tr("Show list view while playback"));
    GroupBox5->setTitle(tr("Display Setting"));
    m_Check8->setText(tr("nexttitle on"));
    m_Check6->setText(tr("effect on"));
    m_Check7->setText(tr("musicname on"));
    m_tabWidget->setTabText(1, tr("Playing View"));

    GroupBox6->setTitle(tr("Library generation/is renewed from the following places."));
    m_Check1->setText(tr("Internal:Documents/Music_Files"));
    m_Check2->setText(tr("Internal:Music synchronous folder"));
    m_Check3->setText(tr("CF:"));
    btnCF->setText(tr("Reference..."));
    m_Check4->setText(tr("SD:"));
    btnSD->setText(tr("Reference..."));
    m_Check5->setText(tr("Other"));
    btn->setText(tr("Reference..."));
    lb->setText(tr("Remove Library"));
    btnExec->setText(tr("Execute..."));
    m_tabWidget->setTabText(2, tr("Library"));

    GroupBufSize->setTitle(tr("BufferSize"));
    // Writes the bare unit, so a later call replaces whatever text the label has been given in the
    // meantime.
    m_labelBufSize->setText(tr("MB"));
    m_tabWidget->setTabText(3, tr("Etc"));
}
