// The preferences dialog's behaviour: values in and out, the folder choosers, the check on OK and
// the removal of the library.
#include "player/ui/dialogs/preferences/DlgPref.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/MediaSelectorInterface.h"
#include "player/core/PlayerTypes.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibraryFile.h"
#include "player/library/TuneAttributes.h"
#include "player/ui/browser/MediaSelector.h"

#include "platform/widgets/BusyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Moves settings between the dialog's widgets and the player. initKeysAndView() and
// applyKeysAndView() work on GlobalObj directly, while setSources() and getSources() exchange the
// source switches and folders with the caller. The three folders live in members between those two
// calls, and chooseFolder() replaces one only after it passes the check against those held.
// accept() checks the Other row and closes the dialog but stores no setting, so the caller has to
// fetch and apply them afterwards. Removing the library is different: it takes effect at once.
constexpr int kBytesPerMiB = 1048576;
constexpr int kMinBufferMiB = 1;
constexpr int kMaxBufferMiB = 5;

// One chooser shared by the whole program, made on first use and empty until setFolderChooser()
// fills it. Returned by reference so that the setter can replace it.
DlgPref::FolderChooser& folderChooser()
{
    static DlgPref::FolderChooser chooser;
    return chooser;
}

// Empty until setEffectIndexPurge() fills it; while it is empty, removing the library does not
// offer to delete the effect images.
DlgPref::EffectIndexPurge& effectIndexPurge()
{
    static DlgPref::EffectIndexPurge purge;
    return purge;
}

QString askFolder(QWidget* parent, const QString& caption, const QString& start)
{
    // An installed chooser takes the place of the file dialog altogether; its answer still goes
    // through the checks in chooseFolder().
    if (const DlgPref::FolderChooser& chooser = folderChooser())
        return chooser(parent, caption, start);
    QFileDialog dialog(parent, caption, start);
    dialog.setModal(true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setViewMode(QFileDialog::List);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, which chooseFolder() treats like a
    // cancelled dialog.
    return dialog.selectedFiles().value(0);
}

void fillChoices(QComboBox* box, std::initializer_list<const char*> texts, int current)
{
    box->clear();
    for (const char* text : texts)
        box->addItem(DlgPref::tr(text));
    // A setting outside the list selects the first entry: with three texts, both -1 and 3 become
    // 0.
    box->setCurrentIndex(current >= 0 && current < box->count() ? current : 0);
}

} // namespace

DlgPref::DlgPref(GlobalObj* global, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : DlgPrefBase(global ? global->resolutionScale : 1, parent, name, true, flags)
    , global_(global)
{
    m_sliderBufSize->setRange(kMinBufferMiB, kMaxBufferMiB);
    m_sliderBufSize->setSingleStep(1);
    m_sliderBufSize->setPageStep(1);
    m_sliderBufSize->setTickInterval(1);
    connect(m_sliderBufSize, &QSlider::valueChanged, this, &DlgPref::slotChangeBufSize);
    connect(m_sliderBufSize, &QSlider::sliderMoved, this, &DlgPref::slotChangeBufSize);
    // A handheld-sized dialog: it takes the whole screen.
    setWindowState(windowState() | Qt::WindowMaximized);

    connect(btn, &QPushButton::clicked, this, &DlgPref::slotOpenRefOtherDlg);
    connect(btnCF, &QPushButton::clicked, this, &DlgPref::slotOpenRefCFDlg);
    connect(btnSD, &QPushButton::clicked, this, &DlgPref::slotOpenRefSDDlg);
    connect(m_Check6, &QCheckBox::clicked, this, &DlgPref::slotCheckEffect);
    connect(btnExec, &QPushButton::clicked, this, &DlgPref::slotExecRemoveLibrary);
    // Without a synchronisation folder the row offers nothing; its setting is kept as it is.
    if (!QFileInfo(musicFolder()).isDir())
        m_Check2->hide();
    // The tune name over the pictures is not offered; its setting is kept as it is.
    m_Check7->hide();
}

void DlgPref::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void DlgPref::setEffectIndexPurge(EffectIndexPurge purge)
{
    effectIndexPurge() = std::move(purge);
}

void DlgPref::initKeysAndView()
{
    const GlobalObj* global = global_;
    // The position of a text is the setting's value, here and in the boxes below:
    // applyKeysAndView() stores currentIndex(). Reordering the texts would change what the stored
    // numbers mean.
    fillChoices(m_cbCancelKey, { "Stop", "Up to parent directory", "Change focus" },
        global ? global->cancelKeyMode : 0);
    fillChoices(m_cbLRKey, { "Change directory", "Skip to Previous/Next track", "Switch filelist/playlist" },
        global ? global->cursorKeyMode : 0);
    fillChoices(m_cbChangeScreen, { "Playing View", "List View", "Display OFF" },
        global ? global->changePlaybackScreen : 0);
    fillChoices(m_cbJogKey, { "Skip to Previous/Next track", "Volume Up/Down", "Disabled" },
        global ? global->shuttleKeyMode : 0);
    m_chkPlaylistSort->setChecked(global && global->playlistSort != 0);
    m_chkNonStopList->setChecked(global && global->listOverPlayback != 0);
    // Whole megabytes, rounded down: 1572864 bytes show as 1. Less than one megabyte, or no
    // GlobalObj, gives 0 and is shown as the minimum; the slider's range cuts off values above 5.
    const int mib = global ? global->bufferSize / kBytesPerMiB : 0;
    m_sliderBufSize->setValue(mib == 0 ? kMinBufferMiB : mib);
    // setValue() sends no signal when the value stays the same, as with a slider already at 1, so
    // the label is filled here directly.
    slotChangeBufSize();
}

void DlgPref::applyKeysAndView()
{
    if (!global_)
        return;
    global_->playlistSort = m_chkPlaylistSort->isChecked() ? 1 : 0;
    // The sort indicator is reached through the concrete MediaSelector, so another kind of
    // selector, or none, is passed over. It changes only while the playlist is the list shown.
    auto* selector = dynamic_cast<MediaSelector*>(global_->mediaSelector);
    if (selector && global_->listMode == ListModePlaylist)
        selector->setSortIndicator(global_->playlistSort != 0);
    global_->cancelKeyMode = m_cbCancelKey->currentIndex();
    // The key modes go to two places, GlobalObj and their own setter, and both must get the same
    // value.
    setCancelKeyMode(global_->cancelKeyMode);
    if (global_->mediaSelector)
        global_->mediaSelector->resetFocus();
    global_->cursorKeyMode = m_cbLRKey->currentIndex();
    setCursorKeyMode(global_->cursorKeyMode);
    global_->changePlaybackScreen = m_cbChangeScreen->currentIndex();
    global_->shuttleKeyMode = m_cbJogKey->currentIndex();
    setShuttleKeyMode(global_->shuttleKeyMode);
    global_->listOverPlayback = m_chkNonStopList->isChecked() ? 1 : 0;
    // The slider counts megabytes: 3 becomes 3145728 bytes, which is then held within GlobalObj's
    // own limits.
    global_->bufferSize
        = qBound(GlobalObj::MinBufferSize, m_sliderBufSize->value() * kBytesPerMiB, GlobalObj::MaxBufferSize);
}

void DlgPref::setSources(bool internal, bool wmp, bool cf, bool sd, bool other, bool effectOn,
    bool musicNameOn, bool nextTitleOn, const QString& otherDir, const QString& cfDir, const QString& sdDir)
{
    m_Check1->setChecked(internal);
    // Set even when the constructor has hidden this row, as is Check7 below: getSources() reads
    // the boxes back, which is how a hidden setting survives OK.
    m_Check2->setChecked(wmp);
    m_Check3->setChecked(cf);
    m_Check4->setChecked(sd);
    m_Check5->setChecked(other);
    m_Check6->setChecked(effectOn);
    m_Check7->setChecked(musicNameOn);
    m_Check8->setChecked(nextTitleOn);
    otherDir_ = withOneTrailingSlash(otherDir);
    cfDir_ = withOneTrailingSlash(cfDir);
    sdDir_ = withOneTrailingSlash(sdDir);
    m_Lb->setText(prefFolderText(otherDir_));
    // A card slot without a folder (not configured) keeps the row's own name.
    if (!cfDir_.isEmpty())
        m_Check3->setText(prefFolderText(cfDir_));
    if (!sdDir_.isEmpty())
        m_Check4->setText(prefFolderText(sdDir_));
    // setChecked() does not emit clicked(), so the box that depends on Check6 must be brought up
    // to date here.
    slotCheckEffect();
}

void DlgPref::getSources(bool* internal, bool* wmp, bool* cf, bool* sd, bool* other, bool* effectOn,
    bool* musicNameOn, bool* nextTitleOn, QString* otherDir, QString* cfDir, QString* sdDir) const
{
    *internal = m_Check1->isChecked();
    *wmp = m_Check2->isChecked();
    *cf = m_Check3->isChecked();
    *sd = m_Check4->isChecked();
    *other = m_Check5->isChecked();
    *effectOn = m_Check6->isChecked();
    *musicNameOn = m_Check7->isChecked();
    *nextTitleOn = m_Check8->isChecked();
    *otherDir = withoutOneTrailingSlash(otherDir_);
    *cfDir = withoutOneTrailingSlash(cfDir_);
    *sdDir = withoutOneTrailingSlash(sdDir_);
}

void DlgPref::slotChangeBufSize()
{
    m_labelBufSize->setText(tr("%1 MB").arg(m_sliderBufSize->value()));
}

void DlgPref::slotCheckEffect()
{
    // Only greys the box; its tick stays and is still returned by getSources().
    m_Check7->setEnabled(m_Check6->isChecked());
}

void DlgPref::slotOpenRefOtherDlg()
{
    chooseFolder(PrefFolderRow::Other);
}

void DlgPref::slotOpenRefCFDlg()
{
    chooseFolder(PrefFolderRow::CF);
}

void DlgPref::slotOpenRefSDDlg()
{
    chooseFolder(PrefFolderRow::SD);
}

void DlgPref::chooseFolder(PrefFolderRow row)
{
    // A reference to the row's own member, so that the assignment below replaces the right folder.
    QString& held = row == PrefFolderRow::CF ? cfDir_ : row == PrefFolderRow::SD ? sdDir_ : otherDir_;
    // A row without a folder starts at the home folder, not wherever the program was started.
    const QString start = held.isEmpty() ? rootPathOfStorage(StorageInternal) : held;
    const QString chosen = withOneTrailingSlash(askFolder(this, tr("Select Folder"), start));
    if (chosen.isEmpty())
        return;
    // The row's member still has its old folder here, so the check gets the folders as they were
    // before this choice.
    if (!isFolderChoiceAllowed(row, chosen, PrefHeldFolders { cfDir_, sdDir_, otherDir_ })) {
        DlgError::showError(DlgError::FolderNotAllowed, this);
        return;
    }
    // Assigned only after the check, so a refused folder leaves both the old one and its text in
    // place.
    held = chosen;
    const QString text = prefFolderText(chosen);
    if (row == PrefFolderRow::CF)
        m_Check3->setText(text);
    else if (row == PrefFolderRow::SD)
        m_Check4->setText(text);
    else
        m_Lb->setText(text);
}

void DlgPref::slotExecRemoveLibrary()
{
    if (!global_ || !DlgError::askQuestion(DlgError::DeleteLibraryQuestion, false, this))
        return;
    const QString library = libraryFilePath();
    // Done at once: cancelling the dialog afterwards does not bring the library back.
    clearLibrary(library, global_->libraryKeys, global_->libraryEntries);
    removeAttributeFile(attributeFilePath(library), global_->attrStore());
    // A second, separate question: answering no keeps the effect images, but the library and
    // attributes are already gone.
    const EffectIndexPurge& purge = effectIndexPurge();
    if (!purge || !DlgError::askQuestion(DlgError::DeleteEffectImagesQuestion, false, this))
        return;
    platform::BusyDialog busy(this, tr("Please wait..."));
    // Pumped before the purge, which occupies this thread until it returns.
    busy.pump();
    purge();
}

void DlgPref::accept()
{
    // An Other source needs its folder: without one it would hold nothing.
    if (m_Check5->isChecked() && otherDir_.isEmpty()) {
        // Returning without the base call keeps the dialog open, so the user can choose a folder
        // or clear the box.
        DlgError::showError(DlgError::SelectDirectory, this);
        return;
    }
    DlgPrefBase::accept();
}
