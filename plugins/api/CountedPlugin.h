// Reference counting and interface lookup for plug-in objects, so that a plug-in states only what
// it offers. An object starts with one reference, the one ucm_instantiate hands out, and deletes
// itself at its last release(); the count is atomic, since the host may release on any thread.
// `Self` is the final class: it makes its destructor private and befriends CountedPlugin.
#pragma once

#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/QUnknownInterface.h"

#include <atomic>
#include <memory>

template <class Self, class Interface> class CountedPlugin : public Interface {
public:
    unsigned long addRef() override { return refs_.fetch_add(1); }
    unsigned long release() override
    {
        const unsigned long left = refs_.fetch_sub(1) - 1;
        if (left == 0)
            delete static_cast<Self*>(this);
        return left;
    }

protected:
    CountedPlugin() = default;
    ~CountedPlugin() = default;

    // For queryInterface: IID_QUnknown and `offered` give this object, one more reference counted.
    long offerInterface(const QUuid& offered, const QUuid& id, QUnknownInterface** iface)
    {
        if (!iface)
            return QueryInterfaceNotSupported;
        *iface = nullptr;
        if (id != IID_QUnknown && id != offered)
            return QueryInterfaceNotSupported;
        *iface = this;
        addRef();
        return QueryInterfaceSupported;
    }

private:
    std::atomic<unsigned long> refs_ { 1 };
};

// A decoder plug-in: offers the decoder interface and hands out one `Decoder`, made on the first
// call and deleted with the plug-in object.
template <class Self, class Decoder> class DecoderPlugin : public CountedPlugin<Self, MusicPluginInterface> {
public:
    long queryInterface(const QUuid& id, QUnknownInterface** iface) override
    {
        return this->offerInterface(IID_MusicPlugin, id, iface);
    }
    TuneDeckDecoder* decoder() override
    {
        if (!decoder_)
            decoder_ = std::make_unique<Decoder>();
        return decoder_.get();
    }

protected:
    ~DecoderPlugin() = default;

private:
    std::unique_ptr<Decoder> decoder_;
};
