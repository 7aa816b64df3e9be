// The playing screen's look-ups of the current skin and the effect-picture source.
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/GlobalObj.h"
#include "player/core/PluginManager.h"

namespace playing {

namespace {

TuneDeckSkin* gSkinOverride = nullptr;
EffectPictureSource* gEffectPictures = nullptr;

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
    return gEffectPictures;
}

void setEffectPictureSource(EffectPictureSource* source)
{
    gEffectPictures = source;
}

} // namespace playing
