// libjpeg reports a fatal error by calling the error manager's exit, which may not return: it
// destroys the compression object and jumps back into compress(), a function holding nothing but
// plain C data, so that the jump skips no destructor. The row buffer is made before it.
#include "reader/codecs/kip/write/KipJpegWriter.h"

#include "reader/codecs/kip/KipResolution.h"
#include "reader/codecs/kip/write/KipWriteErrors.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr std::size_t kBlockBytes = 4096;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct FileDestination {
    jpeg_destination_mgr pub;
    std::FILE* file;
    JOCTET block[kBlockBytes];
};

// One compression: plain data only, because a fatal libjpeg error jumps across the function
// using it.
struct Session {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    FileDestination destination;
    const PlanarImage* image;
    JSAMPLE* row; // width × 3 samples for three planes, else unused
};

// The JFIF density fields hold 16 bits; a resolution word outside them is clamped, not wrapped.
UINT16 densityField(std::int32_t dpi)
{
    return static_cast<UINT16>(dpi < 0 ? 0 : dpi > 0xFFFF ? 0xFFFF : dpi);
}

void errorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    jpeg_destroy(cinfo);
    std::longjmp(error->jump, 1);
}

void initDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<FileDestination*>(cinfo->dest);
    destination->pub.next_output_byte = destination->block;
    destination->pub.free_in_buffer = kBlockBytes;
}

boolean emptyOutput(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<FileDestination*>(cinfo->dest);
    if (std::fwrite(destination->block, 1, kBlockBytes, destination->file) != kBlockBytes)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<FileDestination*>(cinfo->dest);
    const std::size_t count = kBlockBytes - destination->pub.free_in_buffer;
    if (count > 0 && std::fwrite(destination->block, 1, count, destination->file) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

int compress(Session* session)
{
    jpeg_compress_struct* cinfo = &session->cinfo;
    cinfo->err = jpeg_std_error(&session->error.pub);
    session->error.pub.error_exit = errorExit;
    if (setjmp(session->error.jump) != 0)
        return kKipWriteFailed;
    jpeg_create_compress(cinfo);
    session->destination.pub.init_destination = initDestination;
    session->destination.pub.empty_output_buffer = emptyOutput;
    session->destination.pub.term_destination = termDestination;
    cinfo->dest = &session->destination.pub;

    const PlanarImage* image = session->image;
    const auto width = static_cast<std::size_t>(kp_width(image));
    const auto height = static_cast<std::size_t>(kp_height(image));
    const bool colour = kp_planes(image) == 3;
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = colour ? 3 : 1;
    cinfo->in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    cinfo->density_unit = 1;
    cinfo->X_density = densityField(kp_xDpi(image));
    cinfo->Y_density = densityField(kp_yDpi(image));
    jpeg_start_compress(cinfo, TRUE);

    const std::size_t planeBytes = width * height;
    while (cinfo->next_scanline < cinfo->image_height) {
        const std::size_t y = cinfo->next_scanline;
        JSAMPROW rows[1];
        if (colour) {
            for (std::size_t x = 0; x < width; ++x) {
                for (std::size_t c = 0; c < 3; ++c)
                    session->row[x * 3 + c] = image->pixels[c * planeBytes + y * width + x];
            }
            rows[0] = session->row;
        } else {
            // libjpeg only reads the rows it is handed.
            rows[0] = image->pixels + y * width;
        }
        jpeg_write_scanlines(cinfo, rows, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return 0;
}

} // namespace

int kp_jpegRefusal(const PlanarImage* image) noexcept
{
    if (kp_depth(image) != 8)
        return kKipWriteBadDepth;
    if (kp_width(image) < 1)
        return kKipWriteBadWidth;
    if (kp_height(image) < 1)
        return kKipWriteBadHeight;
    if (kp_planes(image) != 1 && kp_planes(image) != 3)
        return kKipWriteBadPlanes;
    // libjpeg takes sides up to 65500; the buffer must be one the library accepts.
    if (kp_width(image) > JPEG_MAX_DIMENSION)
        return kKipWriteBadWidth;
    if (kp_height(image) > JPEG_MAX_DIMENSION)
        return kKipWriteBadHeight;
    return image->pixels == nullptr || kp_buffer_bytes(image->header) == 0 ? kKipWriteBadPixelSize : 0;
}

int kp_writeJpeg(std::FILE* destination, const PlanarImage* image) noexcept
{
    const int refusal = kp_jpegRefusal(image);
    if (refusal != 0)
        return refusal;
    std::vector<JSAMPLE> row;
    auto session = std::unique_ptr<Session>(new (std::nothrow) Session());
    try {
        if (kp_planes(image) == 3)
            row.resize(static_cast<std::size_t>(kp_width(image)) * 3);
    } catch (const std::bad_alloc&) {
        return kKipWriteNoMemory;
    }
    if (session == nullptr)
        return kKipWriteNoMemory;
    session->destination.file = destination;
    session->image = image;
    session->row = row.data();
    return compress(session.get());
}
