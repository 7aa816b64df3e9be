// The plug-in object of libvxippplugin: answers the base and decoder plug-in interface ids,
// counts references and hands out one IppMp3Decoder, created on first demand and deleted with
// the object.
#pragma once

#include "plugins/api/MusicPluginInterface.h"

#include <memory>

class IppPluginImpl final : public MusicPluginInterface {
public:
    long queryInterface(const QUuid& id, QUnknownInterface** iface) override;
    unsigned long addRef() override;
    unsigned long release() override;
    TuneDeckDecoder* decoder() override;
    virtual ~IppPluginImpl();

private:
    std::unique_ptr<TuneDeckDecoder> m_decoder;
    int m_refCount = 0;
};
