/*
 * Runs a region labeller over a rectangle of an 8-bit planar image, on one plane or on all planes
 * together, and gives back either the raw labels or a picture of them. Every path passes
 * imageHoldsRect before a pixel is read, then hands the labeller plane pointers with the image
 * width as stride. The picture forms label into a temporary vector first, and labelPicture then
 * spreads each label over three byte planes. Failures go through failWith; success returns 0.
 */
#include "reader/codecs/kip/analysis/LabelImages.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/analysis/RegionLabelling.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace {

using PlaneLabeller = int (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*,
    std::int32_t, std::uint32_t*, std::uint32_t*, int) noexcept;

// kp_free also releases the pixel buffer, which a plain delete of the record would leak.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};

// Returns the status read back after the set, not the argument, so callers get the value the error
// state really holds.
int failWith(int status)
{
    ccf_set_error_status(status);
    return ccf_error_status();
}

// The image must be 8-bit, mode 0, and hold the rectangle; a pixel buffer of planes × W × H.
bool imageHoldsRect(
    const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    // The null tests come first because the accessors dereference the image. At least one plane is
    // required since planeOf divides by the plane count. Corners are inclusive, so a 100-pixel
    // width admits x1 up to 99.
    return image != nullptr && image->pixels != nullptr && kp_depth(image) == 8 && kp_mode(image) == 0
        && kp_planes(image) >= 1 && x0 >= 0 && y0 >= 0 && x1 >= x0 && y1 >= y0 && x1 < kp_width(image)
        && y1 < kp_height(image);
}

const std::uint8_t* planeOf(const PlanarImage* image, int plane)
{
    const int planes = kp_planes(image);
    // Wraps plane numbers outside the range instead of refusing them. The added count handles
    // C++'s negative remainder: with 3 planes, -1 gives -1 + 3 = 2, and 4 gives 1 + 3 = 4, then 1.
    const int index = ((plane % planes) + planes) % planes;
    // One byte per sample, as imageHoldsRect has established, so a plane is exactly width × height
    // bytes.
    const std::size_t planeBytes
        = static_cast<std::size_t>(kp_width(image)) * static_cast<std::size_t>(kp_height(image));
    return image->pixels + static_cast<std::size_t>(index) * planeBytes;
}

int labelImagePlane(PlaneLabeller labeller, const PlanarImage* image, std::int32_t x0, std::int32_t y0,
    std::int32_t x1, std::int32_t y1, int plane, int threshold, std::uint32_t* labels,
    std::uint32_t* regionCount)
{
    if (!imageHoldsRect(image, x0, y0, x1, y1))
        return failWith(kCcfStatusFailure);
    // A nonzero labeller result only signals failure; its value is not passed on.
    if (labeller(x0, y0, x1, y1, planeOf(image, plane), kp_width(image), labels, regionCount, threshold) != 0)
        return failWith(kCcfStatusFailure);
    return 0;
}

// The 3-plane picture of a label map of width × height.
int labelPicture(
    const std::vector<std::uint32_t>& labels, std::int32_t width, std::int32_t height, PlanarImage** out)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, 8, 0, 3, 0, 0 };
    // Owned here until release, so an early return frees it.
    std::unique_ptr<PlanarImage, ImageDeleter> picture(kp_create(header));
    // kp_create returns null both when memory runs out and when it refuses the size, so both end
    // in this status: 10000 × 10000 needs 300,000,000 bytes in three planes, above the buffer cap.
    if (!picture)
        return failWith(kCcfStatusNoMemory);
    const std::size_t count = labels.size();
    std::uint8_t* pixels = picture->pixels;
    // Plane 0 takes the low byte, plane 1 the next, plane 2 the third: label 0x012345 is stored as
    // 0x45, 0x23, 0x01. Bits 24 to 31 are not stored. The planes lie count bytes apart because
    // labels holds one entry per picture pixel.
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = static_cast<std::uint8_t>(labels[i]);
        pixels[count + i] = static_cast<std::uint8_t>(labels[i] >> 8);
        pixels[2 * count + i] = static_cast<std::uint8_t>(labels[i] >> 16);
    }
    *out = picture.release();
    return 0;
}

int labelMapImage(PlaneLabeller labeller, const PlanarImage* image, std::int32_t x0, std::int32_t y0,
    std::int32_t x1, std::int32_t y1, int plane, int threshold, PlanarImage** out)
{
    *out = nullptr;
    // Checked here as well as in labelImagePlane, because the sizes below are computed and
    // allocated before that call; past this test neither subtraction can overflow nor give a size
    // below 1.
    if (!imageHoldsRect(image, x0, y0, x1, y1))
        return failWith(kCcfStatusFailure);
    const std::int32_t width = x1 - x0 + 1;
    const std::int32_t height = y1 - y0 + 1;
    try {
        std::vector<std::uint32_t> labels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The labeller needs somewhere to write the count, which the picture does not carry.
        std::uint32_t regions = 0;
        const int status
            = labelImagePlane(labeller, image, x0, y0, x1, y1, plane, threshold, labels.data(), &regions);
        return status != 0 ? status : labelPicture(labels, width, height, out);
    } catch (const std::bad_alloc&) {
        // The callers are noexcept, so an exception leaving this function would end the process.
        return failWith(kCcfStatusNoMemory);
    }
}

} // namespace

int label_image_plane_8(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept
{
    return labelImagePlane(label_region_8, image, x0, y0, x1, y1, plane, threshold, labels, regionCount);
}

int label_image_plane_4(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept
{
    return labelImagePlane(label_region_4, image, x0, y0, x1, y1, plane, threshold, labels, regionCount);
}

int label_image_plane_8_compact(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept
{
    return labelImagePlane(
        label_region_8_compact, image, x0, y0, x1, y1, plane, threshold, labels, regionCount);
}

int label_image_plane_4_compact(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept
{
    return labelImagePlane(
        label_region_4_compact, image, x0, y0, x1, y1, plane, threshold, labels, regionCount);
}

int label_image_planes_8(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, const int* thresholds, std::uint32_t* labels, std::uint32_t* regionCount) noexcept
{
    if (!imageHoldsRect(image, x0, y0, x1, y1))
        return failWith(kCcfStatusFailure);
    try {
        // Pointers into the image's own buffer, in plane order; the vector owns only the list, and
        // its allocation is why this function needs a handler.
        std::vector<const std::uint8_t*> planes(static_cast<std::size_t>(kp_planes(image)));
        for (std::size_t p = 0; p < planes.size(); ++p)
            planes[p] = planeOf(image, static_cast<int>(p));
        if (label_planes_8(x0, y0, x1, y1, kp_planes(image), planes.data(), kp_width(image), labels,
                regionCount, thresholds)
            != 0)
            return failWith(kCcfStatusFailure);
    } catch (const std::bad_alloc&) {
        return failWith(kCcfStatusNoMemory);
    }
    return 0;
}

int label_map_image_8(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, PlanarImage** out) noexcept
{
    return labelMapImage(label_region_8, image, x0, y0, x1, y1, plane, threshold, out);
}

int label_map_image_4(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, PlanarImage** out) noexcept
{
    return labelMapImage(label_region_4, image, x0, y0, x1, y1, plane, threshold, out);
}

int label_map_image_planes(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, const int* thresholds, PlanarImage** out) noexcept
{
    *out = nullptr;
    // Must precede the size arithmetic, even though label_image_planes_8 repeats the test.
    if (!imageHoldsRect(image, x0, y0, x1, y1))
        return failWith(kCcfStatusFailure);
    try {
        std::vector<std::uint32_t> labels(
            static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(y1 - y0 + 1));
        std::uint32_t regions = 0;
        const int status = label_image_planes_8(image, x0, y0, x1, y1, thresholds, labels.data(), &regions);
        return status != 0 ? status : labelPicture(labels, x1 - x0 + 1, y1 - y0 + 1, out);
    } catch (const std::bad_alloc&) {
        return failWith(kCcfStatusNoMemory);
    }
}

int label_map_image_8_whole(const PlanarImage* image, int plane, int threshold, PlanarImage** out) noexcept
{
    // The width and height are read below, before imageHoldsRect could catch a null image, so it
    // is caught here and out is still cleared.
    if (image == nullptr) {
        *out = nullptr;
        return failWith(kCcfStatusFailure);
    }
    // Inclusive corners, hence the - 1; a width of 0 gives x1 = -1, which imageHoldsRect refuses.
    return label_map_image_8(image, 0, 0, kp_width(image) - 1, kp_height(image) - 1, plane, threshold, out);
}

int label_map_image_4_whole(const PlanarImage* image, int plane, int threshold, PlanarImage** out) noexcept
{
    // As in the 8 form, null has to be stopped before the accessors dereference it.
    if (image == nullptr) {
        *out = nullptr;
        return failWith(kCcfStatusFailure);
    }
    return label_map_image_4(image, 0, 0, kp_width(image) - 1, kp_height(image) - 1, plane, threshold, out);
}
