// The dialogs' Japanese font.
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/EngineView.h"

#include <QFontDatabase>
#include <QStringList>

QString japaneseFamily()
{
    // Font fallback would draw the kana too, but from another family with other widths.
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : families)
        if (family.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive))
            return family;
    return families.isEmpty() ? QString() : families.first();
}

QFont japaneseFont(const QFont& base, int pointSize)
{
    QFont font = base;
    const QString family = japaneseFamily();
    if (!family.isEmpty())
        font.setFamilies({ family });
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
