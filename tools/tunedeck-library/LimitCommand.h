// The "limit" command of tunedeck-library: applies up to three library-limit conditions to a
// library file (with its attribute file) and prints the path of every matching tune, one per line,
// in library order.
#pragma once

#include <QStringList>

// `arguments` are those after the word "limit". Returns the exit status: 0 done (also when no
// tune matches), 1 a file could not be read, 2 the arguments were refused (with the reason and
// the usage on stderr).
int runLimitCommand(const QStringList& arguments);
