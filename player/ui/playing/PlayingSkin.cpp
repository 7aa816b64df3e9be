// The playing screen's look-ups of the current skin and the effect-picture source.
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/EffectImageStore.h"
#include "player/core/GlobalObj.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"

// The play control points the store at each new tune. The views take copies of what it hands
// out, so a picture it drops later is never drawn from freed memory.
QImage PlayerEffectPictures::imageAt(int seconds, bool force)
{
    const QImage* image = global_.effectImages().imageAt(seconds, force);
    return image ? *image : QImage();
}

QImage PlayerEffectPictures::noEffectImage()
{
    const QImage* image = global_.effectImages().noEffectImage();
    return image ? *image : QImage();
}

void PlayerEffectPictures::forgetCurrent()
{
    global_.effectImages().forgetCurrent();
}

namespace playing {

namespace {

TuneDeckSkin* gSkinOverride = nullptr;
EffectPictureSource* gEffectPictures = nullptr;

} // namespace

TuneDeckSkin* skin(const GlobalObj& global)
{
    if (gSkinOverride)
        return gSkinOverride;
    if (global.pluginManager())
        return global.pluginManager()->currentSkin();
    return nullptr;
}

void setSkinOverride(TuneDeckSkin* skin)
{
    gSkinOverride = skin;
}

EffectPictureSource* effectPictures(EffectPictureSource& own)
{
    return gEffectPictures ? gEffectPictures : &own;
}

void setEffectPictureSource(EffectPictureSource* source)
{
    gEffectPictures = source;
}

void sendCommand(const GlobalObj& global, int command, int argument)
{
    if (global.playControl)
        global.playControl->control(command, argument);
}

PlayQueue* queue(const GlobalObj& global)
{
    return global.playQueue();
}

int shownTotal(const PlayQueue& q)
{
    return q.length < 0 ? 0 : q.length;
}

} // namespace playing
