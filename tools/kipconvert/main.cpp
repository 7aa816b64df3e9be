// kipconvert IN OUT
// Reads a BMP/DIB file (it starts with "BM") or a CCF picture, and writes it as the output name
// asks: ".pbm", ".pgm", ".ppm", ".pnm", ".bmp", ".dib", ".jpg", ".jpeg", any of them followed by
// ".gz", ".z" or ".Z" for a compressed file, "-" or "-.ppm" and the like for standard output, any
// other name the library's raw format. Exit status: 0 done, 1 the input was refused or the output
// could not be written, 2 bad arguments.
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"
#include "reader/codecs/kip/write/KipWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char kUsage[] = "usage: kipconvert IN OUT\n";

// Larger than any picture the decoders accept.
constexpr std::size_t kInputLimitBytes = std::size_t { 1 } << 28;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
struct MallocDeleter {
    void operator()(std::uint8_t* block) const { std::free(block); }
};
using Image = std::unique_ptr<PlanarImage, ImageDeleter>;

bool readInput(const char* path, std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (file == nullptr) {
        std::fprintf(stderr, "kipconvert: %s: cannot read: %s\n", path, std::strerror(errno));
        return false;
    }
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (bytes.size() + n > kInputLimitBytes) {
            std::fprintf(stderr, "kipconvert: %s: too large for a picture\n", path);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(file.get())) {
        std::fprintf(stderr, "kipconvert: %s: cannot read: %s\n", path, std::strerror(errno));
        return false;
    }
    return true;
}

Image loadBitmap(const char* path)
{
    std::unique_ptr<std::uint8_t, MallocDeleter> dib(kp_LoadBitmapFile(path));
    if (dib == nullptr)
        return nullptr;
    return Image(kp_PackedDibToPlanar(dib.get()));
}

Image load(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (!readInput(path, bytes))
        return nullptr;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        Image image = loadBitmap(path);
        if (image == nullptr)
            std::fprintf(stderr, "kipconvert: %s: not a bitmap this library reads\n", path);
        return image;
    }
    Image image(ccf_decode_memory(bytes.data(), bytes.size(), 1));
    if (image == nullptr) {
        std::fprintf(stderr, "kipconvert: %s: neither a bitmap nor a CCF picture this library reads: ", path);
        ccf_report_error(stderr);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const Image image = load(argv[1]);
    if (image == nullptr)
        return 1;
    const int code = kp_write(argv[2], image.get(), 0);
    if (code != 0) {
        std::fprintf(stderr, "kipconvert: %s: not written (error %d)\n", argv[2], code);
        return 1;
    }
    return 0;
}
