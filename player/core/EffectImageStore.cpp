// The stand-in effect-image store.
#include "player/core/EffectImageStore.h"

void NullEffectImageStore::loadIndex(const QString& path, bool)
{
    ++loadCount;
    lastPath = path;
}
