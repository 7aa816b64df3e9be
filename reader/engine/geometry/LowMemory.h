// What the engine gives back when memory runs short. GUI thread only.
#pragma once

// Unloads every registered font and, when a registered display font was in use, goes back to the
// outline family at the nearest size it offers, lays the page out again and tells the user.
// Returns 1.
int unloadFontsOnLowMemory();
