// The viewer's debug lines (the book or folder resumed at start-up, the frame's place in its
// window) go to one logging category, silent unless enabled, e.g. with
// QT_LOGGING_RULES="lumen.reader.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReader)
