// The plug-in object of libvxippplugin: answers the base and decoder plug-in interface ids,
// counts references and hands out one IppMp3Decoder, created on first demand and deleted with
// the object.
#pragma once

#include "IppMp3Decoder.h"

#include "plugins/api/CountedPlugin.h"

class IppPluginImpl final : public DecoderPlugin<IppPluginImpl, IppMp3Decoder> {
private:
    friend class CountedPlugin<IppPluginImpl, MusicPluginInterface>;
    ~IppPluginImpl() = default;
};
