// The libjpeg glue. libjpeg reports a fatal error by calling the error manager's exit, which may
// not return; it jumps back into decompress(), a function that holds nothing but plain C data, so
// that the jump skips no destructor. Everything it makes lives in the Session it is handed.
#include "reader/codecs/ccf/CcfJpeg.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/KipResolution.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Upper bound of the window fillInput opens on the caller's data at one time; the bytes are not
// copied.
constexpr std::size_t kFillBytes = 4096;

// pub has to stay the first member: libjpeg keeps only a pointer to it, and errorExit casts that
// pointer back to the whole struct. MemorySource relies on the same layout.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct MemorySource {
    jpeg_source_mgr pub;
    const std::uint8_t* data;
    std::uint64_t length;
    // Bytes already handed to libjpeg; it never passes length, because fillInput adds at most what
    // is left.
    std::uint64_t offset;
    boolean startOfFile;
};

// One decode: plain data only, because a fatal libjpeg error jumps across the function using it.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    MemorySource source;
    CcfJpegFit fit;
    // Set as soon as the image is made, so it can be non-null after a failed decode too.
    PlanarImage* image;
    bool refused; // did not fit what the caller accepts
};

// Stands in for the missing end of a truncated stream. It has static storage because libjpeg goes
// on reading through the pointer after fillInput has returned.
const JOCTET kEndOfImage[2] = { 0xFF, JPEG_EOI };

void errorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    // libjpeg requires that error_exit does not return to it. The jump lands at the setjmp in
    // decompress(), which cleans up and returns 1.
    std::longjmp(error->jump, 1);
}

void initSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<MemorySource*>(cinfo->src)->startOfFile = TRUE;
}

// Moves the window on by up to 4096 bytes: a 10000-byte stream is given out as 4096, 4096 and 1808
// bytes, and each later call yields the end marker. An input with no bytes at all is a fatal error
// instead. The result is always TRUE, so libjpeg never suspends waiting for data.
boolean fillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    const std::uint64_t left = source->length - source->offset;
    if (left == 0) {
        if (source->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Cut short: let libjpeg finish with the rows it has.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = sizeof kEndOfImage;
    } else {
        const std::size_t count = left < kFillBytes ? static_cast<std::size_t>(left) : kFillBytes;
        source->pub.next_input_byte = source->data + source->offset;
        source->pub.bytes_in_buffer = count;
        source->offset += count;
    }
    source->startOfFile = FALSE;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    auto n = static_cast<std::size_t>(count);
    // A skip may span several windows. With 100 bytes buffered and 5000 to skip, 4900 remain after
    // the first pass and 804 after a full window of 4096; the next window covers those, and the
    // rest of it stays buffered.
    while (n > source->pub.bytes_in_buffer) {
        n -= source->pub.bytes_in_buffer;
        fillInput(cinfo);
    }
    source->pub.next_input_byte += n;
    source->pub.bytes_in_buffer -= n;
}

// There is nothing to release, as the data belongs to the caller, but jpeg_finish_decompress calls
// this hook, so it must be set.
void termSource(j_decompress_ptr) { }

// A width, height or pixel limit of 0 means no limit, while the component limit applies in every
// case. It counts the components of the stream, not the planes to be made.
bool fits(const Session& session)
{
    const jpeg_decompress_struct& cinfo = session.cinfo;
    const CcfJpegFit& fit = session.fit;
    if (cinfo.num_components > fit.maxComponents)
        return false;
    if (fit.width > 0 && cinfo.output_width != static_cast<JDIMENSION>(fit.width))
        return false;
    if (fit.height > 0 && cinfo.output_height != static_cast<JDIMENSION>(fit.height))
        return false;
    const std::uint64_t pixels = std::uint64_t { cinfo.output_width } * cinfo.output_height;
    return fit.maxPixels == 0 || pixels <= fit.maxPixels;
}

void storeDensity(Session* session)
{
    const jpeg_decompress_struct& cinfo = session->cinfo;
    PlanarImage* image = session->image;
    if (cinfo.density_unit == 1) {
        kp_setXDensity(image, cinfo.X_density);
        kp_setYDensity(image, cinfo.Y_density);
    } else if (cinfo.density_unit == 2) {
        // Unit 2 is dots per centimetre, so the factor 100 gives dots per metre: 118 becomes
        // 11800. Any other unit carries only an aspect ratio, and 0 is stored.
        image->header[kKipXResolution] = cinfo.X_density * 100;
        image->header[kKipYResolution] = cinfo.Y_density * 100;
    } else {
        image->header[kKipXResolution] = 0;
        image->header[kKipYResolution] = 0;
    }
}

// 0, 1 or 2 as ccf_jpeg_decode. Holds no object with a destructor: libjpeg may jump out of any
// call below back to the setjmp.
int decompress(Session* session)
{
    jpeg_decompress_struct* cinfo = &session->cinfo;
    cinfo->err = jpeg_std_error(&session->error.pub);
    session->error.pub.error_exit = errorExit;
    // The jump target must be set before jpeg_create_decompress, since that call can already fail.
    // The image pointer is kept in the session, not in a local, because a local changed after
    // setjmp has no reliable value once the jump has come back.
    if (setjmp(session->error.jump) != 0) {
        jpeg_destroy_decompress(cinfo);
        return 1;
    }
    jpeg_create_decompress(cinfo);
    session->source.pub.init_source = initSource;
    session->source.pub.fill_input_buffer = fillInput;
    session->source.pub.skip_input_data = skipInput;
    session->source.pub.resync_to_restart = jpeg_resync_to_restart;
    session->source.pub.term_source = termSource;
    // An empty buffer makes libjpeg call fillInput for its first byte.
    session->source.pub.bytes_in_buffer = 0;
    session->source.pub.next_input_byte = nullptr;
    cinfo->src = &session->source.pub;

    jpeg_read_header(cinfo, TRUE);
    const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    cinfo->out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    cinfo->do_block_smoothing = FALSE;
    // Gives the output size from the header alone, so that fits() can refuse a stream before any
    // pixel memory is taken for it.
    jpeg_calc_output_dimensions(cinfo);
    if (!fits(*session)) {
        session->refused = true;
        jpeg_destroy_decompress(cinfo);
        return 1;
    }
    const int planes = grey ? 1 : 3;
    const std::int32_t header[kKipHeaderWords] = { 0, 0, static_cast<std::int32_t>(cinfo->output_width),
        static_cast<std::int32_t>(cinfo->output_height), 8, 0, planes, 0, 0 };
    session->image = kp_create(header);
    if (session->image == nullptr) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }
    jpeg_start_decompress(cinfo);
    const JDIMENSION width = cinfo->output_width;
    const std::size_t planeBytes = std::size_t { width } * cinfo->output_height;
    // The row comes from libjpeg's image pool and goes with the decompressor, so a jump out of the
    // loop does not leak it.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, width * static_cast<JDIMENSION>(planes), 1);
    std::uint8_t* pixels = session->image->pixels;
    while (cinfo->output_scanline < cinfo->output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const std::size_t y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
            break; // libjpeg then refuses to finish, and the decode fails
        if (grey) {
            std::memcpy(pixels + y * width, row[0], width);
            continue;
        }
        // Interleaved samples are split into three planes lying one behind the other. For a 4 × 2
        // image planeBytes is 8, so row 1 starts at bytes 4, 12 and 20.
        std::uint8_t* r = pixels + y * width;
        std::uint8_t* g = r + planeBytes;
        std::uint8_t* b = g + planeBytes;
        const JSAMPLE* sample = row[0];
        for (JDIMENSION x = 0; x < width; ++x, sample += 3) {
            r[x] = sample[0];
            g[x] = sample[1];
            b[x] = sample[2];
        }
    }
    storeDensity(session);
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return 0;
}

} // namespace

int ccf_jpeg_decode_fitting(
    PlanarImage** out, std::uint64_t length, const std::uint8_t* data, const CcfJpegFit& fit) noexcept
{
    *out = nullptr;
    Session session;
    // Clears the image pointer, the refused flag and the source offset, which decompress() does
    // not set itself.
    std::memset(static_cast<void*>(&session), 0, sizeof session);
    session.source.data = data;
    // Null data counts as empty input, which fillInput turns into a fatal error and so into result
    // 1.
    session.source.length = data == nullptr ? 0 : length;
    session.fit = fit;
    // Whatever the result, the image made so far is passed out and the caller has to free it;
    // after a failure it may be only partly filled.
    const int result = decompress(&session);
    *out = session.image;
    // A plain libjpeg error sets no status here; ccf_decode_frame sets one for its own callers.
    if (result == 2) {
        ccf_set_error_status(kCcfStatusNoMemory);
    } else if (session.refused) {
        ccf_set_error_status(kCcfStatusFailure);
    }
    return result;
}

int ccf_jpeg_decode(PlanarImage** out, std::uint64_t length, const std::uint8_t* data) noexcept
{
    return ccf_jpeg_decode_fitting(out, length, data, CcfJpegFit {});
}

int ccf_jpeg_decode_into(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, int planeCount, std::uint8_t* const* planes, std::uint64_t length,
    const std::uint8_t* data) noexcept
{
    // Tested before the casts below, which would turn a negative side into a huge pixel limit.
    if (width < 1 || height < 1 || planeCount < 1) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    CcfJpegFit fit;
    // Only the area is bounded, not each side: room for 100 × 50 also accepts a 50 × 100 stream.
    // Rows are packed at the stream's own width, so the caller must go by the output sizes.
    fit.maxPixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    fit.maxComponents = planeCount;
    PlanarImage* image = nullptr;
    const int result = ccf_jpeg_decode_fitting(&image, length, data, fit);
    if (result != 0) {
        kp_free(image);
        return 1;
    }
    // A grey stream fills one plane, a colour one three: never more than the caller gave.
    const int planesMade = kp_planes(image);
    if (planesMade > planeCount) {
        kp_free(image);
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    const std::size_t planeBytes
        = static_cast<std::size_t>(kp_width(image)) * static_cast<std::size_t>(kp_height(image));
    // Planes beyond those made are left untouched: a grey stream given three planes fills only the
    // first.
    for (int p = 0; p < planesMade; ++p)
        std::memcpy(planes[p], image->pixels + static_cast<std::size_t>(p) * planeBytes, planeBytes);
    *outWidth = kp_width(image);
    *outHeight = kp_height(image);
    kp_free(image);
    return 0;
}
