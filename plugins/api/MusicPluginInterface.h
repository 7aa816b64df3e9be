// The interface of a decoder plug-in: it hands out one decoder for the plug-in's lifetime.
#pragma once

#include "plugins/api/QUnknownInterface.h"

class TuneDeckDecoder;

// {a5e7086b-59ac-4542-922e-b00d1c9f7d50}
inline constexpr QUuid IID_MusicPlugin { 0xa5e7086b, 0x59ac, 0x4542, 0x92, 0x2e, 0xb0, 0x0d, 0x1c, 0x9f, 0x7d,
    0x50 };

class MusicPluginInterface : public QUnknownInterface {
public:
    // Created on the first call and owned by the plug-in object; later calls return the same one.
    virtual TuneDeckDecoder* decoder() = 0;

protected:
    ~MusicPluginInterface() = default;
};
