// The playing screen's look-ups of the current skin and the effect-picture source.
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/EffectImageStore.h"
#include "player/core/GlobalObj.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"

namespace playing {

namespace {

TuneDeckSkin* gSkinOverride = nullptr;
EffectPictureSource* gEffectPictures = nullptr;

// The player's own store, which the play control points at each new tune. The views take copies
// of what it hands out, so a picture it drops later is never drawn from freed memory.
class PlayerEffectPictures final : public EffectPictureSource {
public:
    QImage imageAt(int seconds, bool force) override
    {
        const QImage* image = gGlobal ? gGlobal->effectImages().imageAt(seconds, force) : nullptr;
        return image ? *image : QImage();
    }
    QImage noEffectImage() override
    {
        const QImage* image = gGlobal ? gGlobal->effectImages().noEffectImage() : nullptr;
        return image ? *image : QImage();
    }
    void forgetCurrent() override
    {
        if (gGlobal)
            gGlobal->effectImages().forgetCurrent();
    }
};

} // namespace

TuneDeckSkin* skin()
{
    if (gSkinOverride)
        return gSkinOverride;
    if (gGlobal && gGlobal->pluginManager())
        return gGlobal->pluginManager()->currentSkin();
    return nullptr;
}

void setSkinOverride(TuneDeckSkin* skin)
{
    gSkinOverride = skin;
}

EffectPictureSource* effectPictures()
{
    static PlayerEffectPictures playerPictures;
    if (gEffectPictures)
        return gEffectPictures;
    return gGlobal ? &playerPictures : nullptr;
}

void setEffectPictureSource(EffectPictureSource* source)
{
    gEffectPictures = source;
}

void sendCommand(int command, int argument)
{
    if (gGlobal && gGlobal->playControl)
        gGlobal->playControl->control(command, argument);
}

PlayQueue* queue()
{
    return gGlobal ? gGlobal->playQueue() : nullptr;
}

int shownTotal(const PlayQueue& q)
{
    return q.length < 0 ? 0 : q.length;
}

} // namespace playing
