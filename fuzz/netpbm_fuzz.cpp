// Fuzz target for the portable bitmap and greymap reader: the input is read both as a bitmap and
// as a greymap, with the pixel limit ccfgen reads its inputs with. A picture read must be whole
// (its pixels as many as its size says, each in range), and what is written back from it must
// read back the same.
#include "support/FuzzCheck.h"
#include "writers/ccf/NetPbm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;

    ccfgen::Bitmap bitmap;
    if (ccfgen::readPbm(bytes, bitmap, error)) {
        CHECK(bitmap.width > 0 && bitmap.height > 0);
        CHECK(bitmap.pixels.size() == std::size_t(bitmap.width) * std::size_t(bitmap.height));
        for (std::uint8_t pixel : bitmap.pixels)
            CHECK(pixel <= 1);
        ccfgen::Bitmap again;
        CHECK(ccfgen::readPbm(ccfgen::writePbm(bitmap), again, error));
        CHECK(again == bitmap);
    } else {
        CHECK(!error.empty());
    }

    error.clear();
    ccfgen::GreyImage grey;
    if (ccfgen::readPgm(bytes, grey, error)) {
        CHECK(grey.width > 0 && grey.height > 0);
        CHECK(grey.pixels.size() == std::size_t(grey.width) * std::size_t(grey.height));
        ccfgen::GreyImage again;
        CHECK(ccfgen::readPgm(ccfgen::writePgm(grey), again, error));
        CHECK(again == grey);
    } else {
        CHECK(!error.empty());
    }
    return 0;
}
