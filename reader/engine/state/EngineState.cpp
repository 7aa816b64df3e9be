// The engine's work block and globals and the colour tables. GUI thread only.
#include "reader/engine/state/EngineState.h"

#include "platform/LocalFiles.h"

#include <unistd.h>

// The colour dialog's text colours, by index: ブラック, ダークブルー, ダークレッド, ダークグリーン,
// ホワイト, ライトグレー, クリーム, ライトブルー, ライトグリーン, ピンク, ブルー, レッド, グリーン,
// イエロー. Also the link and mark colours.
const std::uint32_t textColourTable[kTextColourCount] = {
    0x000000,
    0x00007F,
    0x7F0000,
    0x007F00,
    0xFFFFFF,
    0xCDCDCD,
    0xFFFFA0,
    0xA0A0FF,
    0xA0FFA0,
    0xFFA0A0,
    0x0000FF,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
};
// Background colours: ホワイト, ライトグレー, クリーム, ライトブルー, ライトグリーン, ピンク,
// ブラック, ダークブルー, ダークレッド, ダークグリーン.
const std::uint32_t backgroundColourTable[kBackgroundColourCount] = {
    0xFFFFFF,
    0xCDCDCD,
    0xFFFFA0,
    0xA0A0FF,
    0xA0FFA0,
    0xFFA0A0,
    0x000000,
    0x00007F,
    0x7F0000,
    0x007F00,
};

bool fileExists(const char* path)
{
    if (!path)
        return false;
    // Only a regular file counts, and a FIFO is never opened to find out.
    const int fd = platform::openRegularFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
