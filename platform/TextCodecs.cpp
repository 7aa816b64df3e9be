/*
 * Looks codecs up through Qt, first replacing the exact name "JIS7" with "ISO-2022-JP".
 */
#include "platform/TextCodecs.h"

#include <QTextCodec>

#include <cstring>

namespace platform {

QTextCodec* codecForName(const char* name)
{
    if (name && std::strcmp(name, "JIS7") == 0)
        name = "ISO-2022-JP";
    return QTextCodec::codecForName(name);
}

} // namespace platform
