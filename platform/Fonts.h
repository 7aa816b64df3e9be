// Font families the programs name that a desktop does not have. "lcfont", the handheld's own
// Japanese family, is substituted by Debian's IPA Gothic (fonts-ipafont-gothic).
#pragma once

#include <QString>

namespace platform {

inline constexpr char kDeviceFontFamily[] = "lcfont";

// Registers the substitutions with Qt; safe to call more than once. Needs a QGuiApplication.
void installFontSubstitutions();

// The desktop family that stands for "lcfont".
QString deviceFontSubstitute();

} // namespace platform
