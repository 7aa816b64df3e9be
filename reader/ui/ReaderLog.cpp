// The viewer's logging category: warnings and above by default, debug lines on request.
#include "reader/ui/ReaderLog.h"

Q_LOGGING_CATEGORY(lcReader, "lumen.reader", QtWarningMsg)
