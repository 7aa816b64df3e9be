// The one symbol a plug-in library exports: `ucm_instantiate`, unmangled, with default
// visibility. It returns a new plug-in object holding one reference (counted through the base
// id); the host resolves it with QLibrary and drops the object with release().
#pragma once

#include "plugins/api/QUnknownInterface.h"

inline constexpr const char* PluginEntrySymbol = "ucm_instantiate";

extern "C" {
typedef QUnknownInterface* (*UcmInstantiateFunction)();
}

#define LUMEN_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
