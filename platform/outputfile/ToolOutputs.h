// What a command-line tool turns on first thing in main(), before it reads or writes a file:
// - every input it reads from then on is recorded (platform/inputfile/InputRecord.h), and no
//   OutputFile replaces one of them: `tool a.txt a.txt` keeps a.txt and fails;
// - a termination signal (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, ...) removes the temporaries
//   of the outputs being written, then ends the tool as it would have (OutputTemporaries.h).
// The programs do not call it: they read and write back their own settings files, and they end
// on those signals in their own way (platform/widgets/TerminationSignals.h), which this leaves
// alone in any process: a signal already handled or ignored is not taken over.
#pragma once

namespace platform {

void guardToolOutputs();

} // namespace platform
