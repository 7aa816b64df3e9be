/*
 * Codes grey or RGB rows into a JPEG stream in memory and decodes a stream into separate planes.
 * Each direction has an inner function that talks to libjpeg and holds only plain data, because a
 * fatal error leaves it by longjmp, and an outer one that owns the C++ objects, turns the message
 * into an exception or an error string and frees the malloc'ed buffer. Both directions share the
 * error manager, whose jump buffer must be armed before the first libjpeg call that can fail.
 */
#include "writers/ccf/JpegCoding.h"

// libjpeg's header needs the standard types declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace ccfgen {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// function that armed the buffer, past no C++ object that needs destroying.
struct JumpingErrorManager {
    // Must stay the first member: jumpOnError casts libjpeg's pointer to it back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jumpOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JumpingErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg's default handler would print warnings, such as one for a stream cut short, to stderr.
void ignoreMessage(j_common_ptr) { }

struct CompressInput {
    int width;
    int height;
    int components;
    const uint8_t* samples; // rows of width × components
    const JpegOptions* options;
};

// Runs the whole compression; false with `message` filled when libjpeg failed. The output is
// malloc'ed by libjpeg and handed back in `out`/`outSize`, for the caller to free.
bool compress(const CompressInput& input, unsigned char** out, unsigned long* outSize, char* message)
{
    jpeg_compress_struct info;
    JumpingErrorManager errors;
    // jpeg_std_error fills in every handler, so the two replacements have to come after it.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnError;
    errors.manager.output_message = ignoreMessage;
    // setjmp returns 0 when it arms the buffer and 1 when jumpOnError jumps back from a libjpeg
    // call below.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(input.width);
    info.image_height = static_cast<JDIMENSION>(input.height);
    info.input_components = input.components;
    info.in_color_space = input.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality, progression
    // and density then override them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, input.options->quality, TRUE);
    if (input.options->progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = input.options->restartRows;
    info.write_JFIF_header = TRUE;
    info.density_unit = static_cast<UINT8>(input.options->densityUnit);
    info.X_density = static_cast<UINT16>(input.options->xDensity);
    info.Y_density = static_cast<UINT16>(input.options->yDensity);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(input.width) * input.components;
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the row: a
    // 10-pixel RGB picture has 30-byte rows, so row 2 starts at sample 60.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(input.samples + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::vector<uint8_t> runCompress(const CompressInput& input)
{
    // 65500 is libjpeg's own limit for a side; testing here reports a bad size as invalid_argument
    // instead of a coding failure.
    if (input.width < 1 || input.height < 1 || input.width > 65500 || input.height > 65500)
        throw std::invalid_argument("a JPEG is 1 to 65500 pixels wide and high");
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(input, &out, &outSize, message);
    std::vector<uint8_t> bytes;
    if (ok)
        bytes.assign(out, out + outSize);
    // Freed on both paths, before the throw; free does nothing with a null pointer.
    std::free(out);
    if (!ok)
        throw std::runtime_error(std::string("JPEG coding failed: ") + message);
    return bytes;
}

struct DecodeOutput {
    int width = 0;
    int height = 0;
    int components = 0;
    uint8_t* samples = nullptr; // malloc'ed, rows of width × components
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
};

// Fills output as it goes, so samples may already be allocated when it returns false; decodeJpeg
// frees it on either path.
bool decompress(const uint8_t* data, std::size_t size, DecodeOutput& output, char* message)
{
    jpeg_decompress_struct info;
    JumpingErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnError;
    errors.manager.output_message = ignoreMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // A stream that is not grey is asked for as RGB, so output_components comes out as 1 or 3.
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    output.width = static_cast<int>(info.output_width);
    output.height = static_cast<int>(info.output_height);
    output.components = info.output_components;
    output.densityUnit = info.density_unit;
    output.xDensity = info.X_density;
    output.yDensity = info.Y_density;
    const std::size_t rowBytes = static_cast<std::size_t>(output.width) * output.components;
    // The extra byte keeps the request above zero, and zeroed memory gives rows not yet decoded a
    // fixed value.
    output.samples = static_cast<uint8_t*>(std::calloc(rowBytes * output.height + 1, 1));
    if (!output.samples) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = output.samples + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::vector<uint8_t> encodeGreyJpeg(const GreyImage& image, const JpegOptions& options)
{
    return runCompress({ image.width, image.height, 1, image.pixels.data(), &options });
}

std::vector<uint8_t> encodeRgbJpeg(const RgbImage& image, const JpegOptions& options)
{
    return runCompress({ image.width, image.height, 3, image.pixels.data(), &options });
}

DecodedJpeg decodeJpeg(const std::vector<uint8_t>& bytes)
{
    DecodedJpeg decoded;
    DecodeOutput output;
    char message[JMSG_LENGTH_MAX] = {};
    // An empty vector may have a null data pointer, so it is kept from libjpeg and gets its
    // message below.
    const bool ok = bytes.empty() ? false : decompress(bytes.data(), bytes.size(), output, message);
    if (bytes.empty())
        std::snprintf(message, sizeof message, "Empty input file");
    if (!ok) {
        std::free(output.samples);
        decoded.error = message;
        return decoded;
    }
    decoded.ok = true;
    decoded.components = output.components;
    decoded.densityUnit = output.densityUnit;
    decoded.xDensity = output.xDensity;
    decoded.yDensity = output.yDensity;
    // Splits the interleaved samples: with 3 components, pixel 2 of plane 1 comes from sample 2 *
    // 3 + 1 = 7. The bound of 3 is the size of planes.
    for (int c = 0; c < output.components && c < 3; ++c) {
        decoded.planes[c] = GreyImage(output.width, output.height);
        for (std::size_t i = 0; i < decoded.planes[c].pixels.size(); ++i)
            decoded.planes[c].pixels[i] = output.samples[i * output.components + c];
    }
    std::free(output.samples);
    return decoded;
}

} // namespace ccfgen
