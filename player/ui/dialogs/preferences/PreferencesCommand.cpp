// The Preferences command: the dialog over the settings, then the settings put in force, saved,
// and the library updated when its sources changed.
#include "player/ui/dialogs/preferences/PreferencesCommand.h"

#include "player/ui/browser/MediaSelector.h"
#include "player/ui/dialogs/preferences/DlgPref.h"

#include "player/core/AudioWidgetInterface.h"
#include "player/core/DialogOpenScope.h"
#include "player/core/DlgError.h"
#include "player/core/EffectImageStore.h"
#include "player/core/GlobalObj.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/library/EffectIndexPurge.h"
#include "player/library/LibrarySources.h"
#include "plugins/api/TuneDeckSkin.h"

// Works by comparison: the old settings are copied first, the accepted dialog then overwrites them
// in global, and the differences decide what is reloaded, stored and rebuilt.
void runPreferencesCommand(GlobalObj& global, MainWindowInterface& window, MediaSelector& selector)
{
    // Declared before the dialog and alive until the function returns, so it also covers the
    // library update at the end.
    DialogOpenScope dialogOpen(&global);
    DlgPref::setEffectIndexPurge(&purgeAllSnq);
    DlgPref dialog(&global);
    dialog.initKeysAndView();
    // These copies must be taken before getSources, which writes straight into global and leaves
    // nothing else to compare with.
    const bool wasInternal = global.useInternalDir;
    const bool wasWmp = global.useWmpDir;
    const bool wasCF = global.useCF;
    const bool wasSD = global.useSD;
    const bool wasOther = global.useOther;
    // A stored "/a/b/" becomes "/a/b". This form is both handed to the dialog and compared with
    // the result afterwards, as plain text.
    const QString wasOtherDir = withoutOneTrailingSlash(global.otherDir);
    const QString wasCfFolder = musicRootPath(global, LibrarySourceCF);
    const QString wasSdFolder = musicRootPath(global, LibrarySourceSD);
    const bool wasEffectOn = global.effectOn;
    const bool wasNextTitleOn = global.nextTitleOn;
    dialog.setSources(wasInternal, wasWmp, wasCF, wasSD, wasOther, wasEffectOn, global.musicNameOn,
        wasNextTitleOn, wasOtherDir, wasCfFolder, wasSdFolder);

    bool sourcesChanged = false;
    if (dialog.exec() == QDialog::Accepted) {
        dialog.applyKeysAndView();
        window.updateMenuState();
        QString cfFolder;
        QString sdFolder;
        // The card folders go into locals rather than global, since they are stored through
        // setCardMusicDir and only when they differ.
        dialog.getSources(&global.useInternalDir, &global.useWmpDir, &global.useCF, &global.useSD,
            &global.useOther, &global.effectOn, &global.musicNameOn, &global.nextTitleOn, &global.otherDir,
            &cfFolder, &sdFolder);
        if (PluginManager* plugins = global.pluginManager()) {
            if (TuneDeckSkin* skin = plugins->currentSkin())
                skin->setEffectMode(global.effectOn, global.musicNameOn, global.nextTitleOn);
        }
        PlayQueue* queue = global.playQueue();
        // The index is reloaded only when one of these two switches changed, effects are active
        // under the new values and a tune is current. Changing musicNameOn alone does not reload
        // it.
        if ((global.effectOn != wasEffectOn || global.nextTitleOn != wasNextTitleOn)
            && global.isEffectActive() && queue && !queue->currentPath.isEmpty())
            global.effectImages().loadIndex(queue->currentPath, true);
        const bool cfChanged = cfFolder != wasCfFolder;
        const bool sdChanged = sdFolder != wasSdFolder;
        // A changed switch is enough even if its folder is the same: ticking SD makes useSD true
        // against a former false. The display options do not count as sources.
        sourcesChanged = global.useInternalDir != wasInternal || global.useWmpDir != wasWmp
            || global.useCF != wasCF || global.useSD != wasSD || global.useOther != wasOther
            || global.otherDir != wasOtherDir || cfChanged || sdChanged;
        if (cfChanged)
            setCardMusicDir(global, LibrarySourceCF, cfFolder);
        if (sdChanged)
            setCardMusicDir(global, LibrarySourceSD, sdFolder);
        // Written with the new sources: a program ended before the rebuild below still knows at
        // its next start that the library no longer matches them.
        if (sourcesChanged)
            global.libraryNeedsUpdate = true;
        // A failed save is only reported. The new values stay in force for this run and the
        // library update below still takes place.
        if (!global.writeConfig())
            DlgError::showErrorArg(DlgError::UnableToSave, GlobalObj::configFilePath());
    }
    if (global.currentView == 1 && global.audioWidget)
        global.audioWidget->updateDisplay(false, false);
    // A library that was only not read yet is not an empty one: it is read before it is judged.
    if (global.libraryKeys.isEmpty())
        selector.reloadLibraryView(QString());
    // Reached after Cancel too, so a library still empty after the reload is updated even when no
    // setting changed. The flag is set again for that case, before the icon is refreshed.
    if (global.libraryKeys.isEmpty() || sourcesChanged) {
        global.libraryNeedsUpdate = true;
        window.updateLibraryIcon();
        // Only when updateLibrary returns false are the selection moved and the view reloaded
        // here.
        if (!selector.updateLibrary(true)) {
            selector.selectNextItem();
            selector.reloadLibraryView(QString());
        }
    }
}
