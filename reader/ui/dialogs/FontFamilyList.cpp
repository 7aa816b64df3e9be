// Splitting a book's font attribute into family names.
#include "reader/ui/dialogs/FontFamilyList.h"

#include "reader/engine/text/TextConversion.h"

// Splits a font attribute into family names, dropping parts that are blank after trimming: "A, ,B
// " gives "A" and "B".
QStringList fontFamilyCandidates(const char* sjisNames)
{
    QStringList families;
    if (!sjisNames || !*sjisNames)
        return families;
    const QString names = sjisToString(sjisNames);
    for (const QString& name : names.split(QLatin1Char(','))) {
        const QString family = name.trimmed();
        if (!family.isEmpty())
            families.push_back(family);
    }
    return families;
}
