// The effect-image store as the player core sees it: GlobalObj holds one, the playback engine
// asks it to load the index of a new tune. The player windows install the real store with
// GlobalObj::setEffectImageStore; until then a store that does nothing stands in.
#pragma once

#include <QString>

class EffectImageStore {
public:
    virtual ~EffectImageStore() = default;
    // Loads the effect-image index for the tune's key when the key changed, or always when forced.
    virtual void loadIndex(const QString& path, bool force) = 0;
};

// Does nothing; counts the calls so that tests can see them.
class NullEffectImageStore : public EffectImageStore {
public:
    void loadIndex(const QString& path, bool force) override;
    int loadCount = 0;
    QString lastPath;
};
