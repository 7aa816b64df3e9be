// The codes the image writers return and leave in the library's error word (kp_error_state).
#pragma once

enum KipWriteError : int {
    kKipWriteOpenFailed = 1, // no name, or the output is refused or could not be created
    kKipWriteFileExists = 4, // the file exists and is not to be overwritten
    kKipWriteNoMemory = 5,
    kKipWriteBadWidth = 11,
    kKipWriteBadHeight = 12,
    kKipWriteBadPlanes = 14,
    kKipWriteBadPixelSize = 16, // a depth and plane count the format cannot hold
    kKipWriteBadDepth = 18, // the JPEG writer's own refusal of a depth other than 8
    kKipWriteCompressFailed = 20, // the compressor could not start
    kKipWriteFailed = 21, // a write, flush or close of the output failed
};
