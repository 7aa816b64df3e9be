// Text codecs by the names the programs use. Qt 6 (with ICU) knows "Shift_JIS" (CP932-style:
// NEC row 13 decodes, 0x8160 is U+FF5E), "EUC-JP" and "ISO-2022-JP"; "JIS7" is the old name of
// the last and is aliased to it here.
#pragma once

class QTextCodec;

namespace platform {

// The codec for a name, or null when none exists. Codecs live for the whole process.
QTextCodec* codecForName(const char* name);

} // namespace platform
