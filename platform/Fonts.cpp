/*
 * Registers three IPA families, tried in order, for "lcfont"; the first comes from
 * deviceFontSubstitute(), so both agree.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

QString deviceFontSubstitute()
{
    return QStringLiteral("IPAGothic");
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QString::fromLatin1(kDeviceFontFamily),
        QStringList { deviceFontSubstitute(), QStringLiteral("IPAPGothic"), QStringLiteral("IPAMincho") });
}

} // namespace platform
