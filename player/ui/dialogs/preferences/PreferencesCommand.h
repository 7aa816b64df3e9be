// The main window's Preferences command: runs the preferences dialog over the current settings;
// when it is accepted, puts the values in force (keys, list and playing-view options, display
// options of the skin, library sources) and saves the configuration. Accepted or not, the playing
// view is redrawn, and a change of the sources (or a library that is empty) starts a library
// update. Qt thread only.
#pragma once

class GlobalObj;
class MainWindowInterface;
class MediaSelector;

void runPreferencesCommand(GlobalObj& global, MainWindowInterface& window, MediaSelector& selector);
