// The player's logging category: warnings and above by default, debug lines on request.
#include "player/core/PlayerLog.h"

Q_LOGGING_CATEGORY(lcPlayer, "lumen.player", QtWarningMsg)
