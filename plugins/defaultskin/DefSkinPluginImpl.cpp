/*
 * Creates the skin plug-in object for the host.
 */
#include "DefSkinPluginImpl.h"

#include "plugins/api/PluginEntry.h"

#include <new>

LUMEN_PLUGIN_EXPORT QUnknownInterface* ucm_instantiate()
{
    // Null, not an exception, when memory runs out.
    return new (std::nothrow) DefSkinPluginImpl;
}
