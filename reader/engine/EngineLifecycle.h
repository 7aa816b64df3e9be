// Engine start and stop: the work block made and freed, with what it needs around it (the text
// codecs, the plain-text layout, the display-font list and the settings file). These sit above
// every other part of the engine, which only use the state they set up. GUI thread only.
#pragma once

// Makes the work block (stopping a running engine first), converts the layout literals, installs
// the plain-text layout, scans the display fonts, removes what an interrupted save of the settings
// left and loads the settings (warning "設定ファイルを読みこめません。..." when the file is there
// but cannot be read; it is then left alone); false when the work block could not be had.
// Installs in the context what the lower layers reach only through it: the two books and the page
// geometry's recomputation. Engine start calls it first; a tool or test that uses the engine
// without starting it calls it instead.
void connectEngineLayers();
bool engineStart();
// Unloads the external-character fonts, closes any book and frees the work block; after a failed
// start it only marks the engine stopped.
void engineStop();
// The text codecs and the plain-text layout, as engine start sets them up.
void initTextEngine();

// Test hook: while set, the work block allocation at engine start fails.
void injectEngineAllocationFailure(bool fail);
