// Fuzz target for TEC font files: the bytes are registered as a font (the same checks as a file
// loaded from disk), then glyphs are extracted for every size code over one-byte codes, a spread
// of two-byte codes and codes taken from the input itself.
#include "reader/engine/fonts/TecFont.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tecClearRegistry();
    std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size + 1]);
    if (size > 0)
        std::memcpy(image.get(), data, size);
    const int slot = tecRegister("FUZZ.TEC", std::move(image), static_cast<std::int64_t>(size));
    if (slot < 0)
        return 0;

    const std::uint32_t fontId = static_cast<std::uint32_t>(data[20])
        | (static_cast<std::uint32_t>(data[21]) << 8) | (static_cast<std::uint32_t>(data[22]) << 16)
        | (static_cast<std::uint32_t>(data[23]) << 24);
    std::uint16_t output[kTecMaxGlyphUnits];
    for (int sizeCode = 0; sizeCode < 256; ++sizeCode) {
        TecFontSelector font { static_cast<std::uint8_t>(sizeCode), fontId };
        TecGlyphRequest request;
        request.font = &font;
        request.output = output;
        const bool matches = tecFindLoaded(fontId, font.sizeCode) == slot;
        auto render = [&](std::uint16_t code) {
            request.code = code;
            if (tecRenderGlyph(&request) == kTecOk && request.outData != nullptr) {
                // The glyph's bytes must lie inside the file image.
                volatile std::uint8_t sink = request.outData[0];
                (void)sink;
            }
        };
        render(0x41);
        if (!matches)
            continue;
        for (int code = 0; code < 0x100; ++code)
            render(static_cast<std::uint16_t>(code));
        for (int code = 0x100; code < 0x10000; code += 61)
            render(static_cast<std::uint16_t>(code));
        for (std::size_t at = 64; at + 1 < size && at < 64 + 512; at += 2)
            render(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
    }
    tecUnloadFont(slot);
    return 0;
}
