// The sound output's logging category: warnings and above by default.
#include "platform/AudioLog.h"

Q_LOGGING_CATEGORY(lcAudio, "lumen.platform.audio", QtWarningMsg)
