/*
 * Turns on input recording and the removal of temporaries on termination for the process.
 */
#include "platform/outputfile/ToolOutputs.h"

#include "platform/inputfile/InputRecord.h"
#include "platform/outputfile/OutputTemporaries.h"

namespace platform {

void guardToolOutputs()
{
    startRecordingInputs();
    removeTemporariesOnTermination();
}

} // namespace platform
