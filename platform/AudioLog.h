// The sound output's logging category, "lumen.platform.audio": its warnings (a sound service
// that cannot be reached, a write that fails, a WAV file that cannot be kept) are shown.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAudio)
