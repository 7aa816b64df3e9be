// The stream is a stdio cookie stream: the writers' fwrite calls arrive here in the stream's
// buffer-sized pieces, are compressed, and the compressed bytes go on to the destination at once.
// The first failure is kept: every later write and the close report it.
#include "reader/codecs/kip/write/KipCompressedStream.h"

#include "reader/codecs/kip/write/KipLzwEncoder.h"
#include "reader/codecs/kip/write/KipWrite.h"

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include <zlib.h>

namespace {

// Puts a Compressor behind a stdio stream: bytes written to that stream come in through
// writeCookie, pass through zlib's deflate or the LZW encoder, and leave by fwrite to the
// destination. closeCookie ends the compressed data and deletes the Compressor, so the compressed
// file is complete only after the stream's fclose. Both coders share failed_, which, once set,
// makes later writes and the finish return false without touching the destination. start must
// succeed before write or finish, since it sets up the coder they use.
constexpr std::size_t kOutBlockBytes = 1 << 16;
// gzip's wrapper around deflate data: window bits 15, plus 16.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kGzipMemoryLevel = 8;

class Compressor {
public:
    Compressor(std::FILE* destination, int compression)
        : destination_(destination)
        , compression_(compression)
    {
    }

    ~Compressor()
    {
        if (isDeflating_)
            deflateEnd(&zip_);
    }

    // The encoder holds a reference to pending_ and the cookie is this object's address, so the
    // object has to stay where it was made.
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    bool start()
    {
        if (compression_ == kKipCompressZ) {
            lzw_ = std::make_unique<KipLzwEncoder>(pending_);
            // The encoder's constructor has already put the file head into pending_; draining here
            // sends it ahead of any data, even when nothing is ever written.
            return drain();
        }
        isDeflating_ = deflateInit2(&zip_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits,
                           kGzipMemoryLevel, Z_DEFAULT_STRATEGY)
            == Z_OK;
        return isDeflating_;
    }

    bool write(const std::uint8_t* data, std::size_t size)
    {
        if (failed_)
            return false;
        if (lzw_ != nullptr) {
            lzw_->add(data, size);
            return drain();
        }
        return deflateSome(data, size, Z_NO_FLUSH);
    }

    bool finish()
    {
        if (failed_)
            return false;
        if (lzw_ != nullptr) {
            lzw_->finish();
            return drain();
        }
        return deflateSome(nullptr, 0, Z_FINISH);
    }

private:
    bool fail()
    {
        failed_ = true;
        return false;
    }

    bool drain()
    {
        if (!pending_.empty()
            && std::fwrite(pending_.data(), 1, pending_.size(), destination_) != pending_.size())
            return fail();
        pending_.clear();
        return true;
    }

    bool deflateSome(const std::uint8_t* data, std::size_t size, int flush)
    {
        std::uint8_t block[kOutBlockBytes];
        zip_.next_in = const_cast<Bytef*>(data);
        zip_.avail_in = static_cast<uInt>(size);
        int status = Z_OK;
        // A block filled to the end may mean that deflate holds more output, so it is called
        // again: 150000 bytes leave as 65536, 65536 and 18928. With Z_FINISH the loop runs until
        // Z_STREAM_END, as the gzip trailer is out only then. A repeated call that finds nothing
        // to do gives Z_BUF_ERROR, which is harmless, so only Z_STREAM_ERROR counts as failure.
        do {
            zip_.next_out = block;
            zip_.avail_out = kOutBlockBytes;
            status = deflate(&zip_, flush);
            if (status == Z_STREAM_ERROR)
                return fail();
            const std::size_t produced = kOutBlockBytes - zip_.avail_out;
            if (produced > 0 && std::fwrite(block, 1, produced, destination_) != produced)
                return fail();
        } while (zip_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        return true;
    }

    std::FILE* destination_;
    int compression_;
    z_stream zip_ {};
    bool isDeflating_ = false;
    std::unique_ptr<KipLzwEncoder> lzw_;
    std::vector<std::uint8_t> pending_;
    bool failed_ = false;
};

// A cookie write reports an error by writing nothing.
ssize_t writeCookie(void* cookie, const char* data, std::size_t size)
{
    try {
        if (static_cast<Compressor*>(cookie)->write(reinterpret_cast<const std::uint8_t*>(data), size))
            return static_cast<ssize_t>(size);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    return 0;
}

int closeCookie(void* cookie)
{
    // Taking ownership back frees the Compressor on each way out, whether finish succeeds, fails
    // or throws.
    std::unique_ptr<Compressor> compressor(static_cast<Compressor*>(cookie));
    try {
        return compressor->finish() ? 0 : EOF;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return EOF;
    }
}

} // namespace

std::FILE* kp_openCompressedStream(std::FILE* destination, int compression) noexcept
{
    if (destination == nullptr || (compression != kKipCompressGzip && compression != kKipCompressZ))
        return nullptr;
    try {
        auto compressor = std::make_unique<Compressor>(destination, compression);
        if (!compressor->start())
            return nullptr;
        const cookie_io_functions_t functions { nullptr, writeCookie, nullptr, closeCookie };
        std::FILE* stream = fopencookie(compressor.get(), "wb", functions);
        // From here the stream owns the Compressor and closeCookie deletes it; when no stream was
        // made, the unique_ptr still does.
        if (stream != nullptr)
            compressor.release();
        return stream;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
