// The search text's Shift_JIS key.
#include "reader/ui/dialogs/SearchKey.h"

#include "reader/engine/text/TextConversion.h"

#include <QByteArray>

// Turns the search text into UTF-8, then Shift_JIS; a null buffer or non-positive size writes
// nothing and gives 0.
int storeSearchKey(const QString& text, char* key, int size)
{
    if (!key || size <= 0)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    return utf8ToSjis(utf8.constData(), key, size);
}
