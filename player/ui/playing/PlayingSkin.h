// What the playing screen draws with: the owner's plug-in manager's current skin, looked up at
// every call so that a skin change takes effect at once, and the source of the tune's effect
// pictures. Each playing widget is handed the owner and passes it here. Tests put a fake skin and
// a picture source of their own in place. Qt thread only.
#pragma once

#include <QImage>

class GlobalObj;
class PlayQueue;
class TuneDeckSkin;

// The tune's effect pictures as the playing screen asks for them. Pictures are handed out by
// value: a view keeps its own reference to the picture it shows, so a store that drops or
// replaces its pictures can never pull one from under a view that still shows it.
class EffectPictureSource {
public:
    virtual ~EffectPictureSource() = default;
    // The picture for the play position; a null image when it equals the one handed out last
    // (unless forced) or when there is none.
    virtual QImage imageAt(int seconds, bool force) = 0;
    // The picture shown while effect pictures are off.
    virtual QImage noEffectImage() = 0;
    // The next imageAt() hands out a picture again even when unchanged.
    virtual void forgetCurrent() = 0;
};

// The owner's own effect-picture store as a picture source; the owner must outlive it.
class PlayerEffectPictures final : public EffectPictureSource {
public:
    explicit PlayerEffectPictures(GlobalObj& global)
        : global_(global)
    {
    }
    QImage imageAt(int seconds, bool force) override;
    QImage noEffectImage() override;
    void forgetCurrent() override;

private:
    GlobalObj& global_;
};

namespace playing {

// The override when one is set, else the current skin of the owner's plug-in manager; null when
// there is none.
TuneDeckSkin* skin(const GlobalObj& global);
void setSkinOverride(TuneDeckSkin* skin);

// The installed source, else the widget's own source over the player's effect-picture store.
EffectPictureSource* effectPictures(EffectPictureSource& own);
void setEffectPictureSource(EffectPictureSource* source);

// The owner's play control's command (argument -1: none); nothing without a play control.
void sendCommand(const GlobalObj& global, int command, int argument = -1);
// The owner's queue; null before it has one.
PlayQueue* queue(const GlobalObj& global);
// Total seconds as the skin draws them: a missing length shows as 0.
int shownTotal(const PlayQueue& q);

} // namespace playing
