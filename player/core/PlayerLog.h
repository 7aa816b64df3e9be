// The player's logging category, "lumen.player": its warnings (a plug-in that cannot be loaded, no
// decoder at all, a tune that cannot be read) are shown; its debug lines (plug-ins loaded, bytes
// read ahead, commands that do nothing) only on request, e.g. with
// QT_LOGGING_RULES="lumen.player.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
