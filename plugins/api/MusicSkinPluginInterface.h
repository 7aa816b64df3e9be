// The interface of a skin plug-in: it hands out one skin for the plug-in's lifetime.
#pragma once

#include "plugins/api/QUnknownInterface.h"

class TuneDeckSkin;

// {fb0a422f-edab-4aa8-a569-55ffda1b8317}
inline constexpr QUuid IID_MusicSkinPlugin { 0xfb0a422f, 0xedab, 0x4aa8, 0xa5, 0x69, 0x55, 0xff, 0xda, 0x1b,
    0x83, 0x17 };

class MusicSkinPluginInterface : public QUnknownInterface {
public:
    // Created on the first call and owned by the plug-in object; later calls return the same one.
    virtual TuneDeckSkin* skin() = 0;

protected:
    ~MusicSkinPluginInterface() = default;
};
