// File names as outside data: a card formatted elsewhere holds names in any bytes. Every name must
// come back as the same bytes after a trip through the program's text form, a name that is valid
// UTF-8 must be the text Qt itself makes of it (but for a byte-order mark at its start, which Qt
// drops), and showing a name must never fail.
#include "support/FuzzCheck.h"
#include "platform/LocalFiles.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray name(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = platform::decodeFileName(name);
    CHECK(platform::encodeFileName(text) == name);
    const bool escaped = platform::hasUndecodedBytes(text);
    const QString qtText = QString::fromUtf8(name);
    // Qt drops a byte-order mark at the start, which is a character of the name.
    const bool startsWithMark = name.startsWith("\xEF\xBB\xBF");
    if (!escaped)
        CHECK(text == (startsWithMark ? QChar(0xFEFF) + qtText : qtText));
    else
        CHECK(qtText.toUtf8() != name);
    (void)platform::displayFileName(text);
    return 0;
}
