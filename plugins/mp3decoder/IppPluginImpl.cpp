/*
 * Gives the host its entry point and manages the plug-in object's lifetime by reference count:
 * instantiation queries the new object for its base interface, and the release that brings the
 * count to zero deletes it.
 */
#include "IppPluginImpl.h"

#include "IppMp3Decoder.h"
#include "plugins/api/PluginEntry.h"

#include <new>

long IppPluginImpl::queryInterface(const QUuid& id, QUnknownInterface** iface)
{
    if (!iface)
        return QueryInterfaceNotSupported;
    *iface = nullptr;
    if (id != IID_QUnknown && id != IID_MusicPlugin)
        return QueryInterfaceNotSupported;
    *iface = this;
    addRef();
    return QueryInterfaceSupported;
}

unsigned long IppPluginImpl::addRef()
{
    return static_cast<unsigned long>(m_refCount++);
}

unsigned long IppPluginImpl::release()
{
    // The count is kept in a local because the return below still needs it after the object is
    // gone.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count > 0 ? static_cast<unsigned long>(count) : 0;
}

TuneDeckDecoder* IppPluginImpl::decoder()
{
    if (!m_decoder)
        m_decoder = std::make_unique<IppMp3Decoder>();
    return m_decoder.get();
}

IppPluginImpl::~IppPluginImpl() = default;

LUMEN_PLUGIN_EXPORT QUnknownInterface* ucm_instantiate()
{
    auto* plugin = new (std::nothrow) IppPluginImpl;
    if (!plugin)
        return nullptr;
    QUnknownInterface* iface = nullptr;
    // The query also takes the reference that the caller must later release.
    plugin->queryInterface(IID_QUnknown, &iface);
    return iface;
}
