// The preferences dialog: fills the form from GlobalObj's key, view and buffer settings and from
// the library sources the main window hands over, lets the user choose the card and Other
// folders, checks the input on OK and removes the library on request. It writes nothing to the
// configuration: the main window takes the values over after acceptance (applyKeysAndView,
// getSources) and saves them. Qt thread only.
#pragma once

#include "player/ui/dialogs/preferences/DlgPrefBase.h"
#include "player/ui/dialogs/preferences/PrefFolders.h"

#include <QString>

#include <functional>

class GlobalObj;

class DlgPref : public DlgPrefBase {
    Q_OBJECT
public:
    // Asks for a folder, starting at `start`; an empty result means cancelled.
    using FolderChooser
        = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;
    // Deletes the effect-picture index of every tune; false when it stopped at a failure (the
    // user has been told).
    using EffectIndexPurge = std::function<bool()>;

    // The settings are the owner's; without one the choices show their first entries and nothing
    // is stored.
    explicit DlgPref(
        GlobalObj* global, QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // The four choice lists, the two list-view flags and the buffer size from GlobalObj.
    void initKeysAndView();
    // Stores the key, view and buffer settings into GlobalObj and puts the key modes in force.
    void applyKeysAndView();
    void setSources(bool internal, bool wmp, bool cf, bool sd, bool other, bool effectOn, bool musicNameOn,
        bool nextTitleOn, const QString& otherDir, const QString& cfDir, const QString& sdDir);
    void getSources(bool* internal, bool* wmp, bool* cf, bool* sd, bool* other, bool* effectOn,
        bool* musicNameOn, bool* nextTitleOn, QString* otherDir, QString* cfDir, QString* sdDir) const;

    // The folder chooser of every dialog: a folder dialog unless replaced (tests and scripted
    // runs answer without a person). An empty function puts the folder dialog back.
    static void setFolderChooser(FolderChooser chooser);
    // What removing the library also offers to delete: every effect-picture index. Without one
    // installed the question is not asked.
    static void setEffectIndexPurge(EffectIndexPurge purge);

public slots:
    void accept() override;
    void slotChangeBufSize();
    void slotCheckEffect();
    void slotOpenRefOtherDlg();
    void slotOpenRefCFDlg();
    void slotOpenRefSDDlg();
    void slotExecRemoveLibrary();

private:
    // Asks for the row's folder and takes it when it passes the rules (else message 21).
    void chooseFolder(PrefFolderRow row);

    // The chosen folders, each with one trailing "/" (empty when none).
    QString otherDir_;
    QString cfDir_;
    QString sdDir_;
    GlobalObj* const global_;
};
