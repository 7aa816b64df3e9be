// The plug-in object of libvxdefskinplugin: answers the base and skin plug-in interface ids,
// counts references and hands out one DefaultSkin, made on first demand and deleted with the
// object.
#pragma once

#include "plugins/api/CountedPlugin.h"
#include "plugins/api/MusicSkinPluginInterface.h"
#include "plugins/defaultskin/DefaultSkin.h"

#include <memory>

class DefSkinPluginImpl final : public CountedPlugin<DefSkinPluginImpl, MusicSkinPluginInterface> {
public:
    long queryInterface(const QUuid& id, QUnknownInterface** iface) override
    {
        return offerInterface(IID_MusicSkinPlugin, id, iface);
    }
    TuneDeckSkin* skin() override
    {
        if (!skin_)
            skin_ = std::make_unique<DefaultSkin>();
        return skin_.get();
    }

private:
    friend class CountedPlugin<DefSkinPluginImpl, MusicSkinPluginInterface>;
    ~DefSkinPluginImpl() = default;

    std::unique_ptr<DefaultSkin> skin_;
};
