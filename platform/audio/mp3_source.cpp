#include "platform/audio/mp3_source.h"

#include "platform/audio/mp3_decoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qb {

namespace {
constexpr std::int64_t kPreroll = 8 * 1152;  // eight MPEG frames
}  // namespace

// The decoder reads the file through this buffer: it asks for every frame
// header and body on its own, and the scan of a long title that builds the
// frame index would otherwise cost tens of thousands of system calls on the
// user-interface thread.
struct Mp3Source::Reader {
    static constexpr std::size_t kBuffer = 65536;
    int fd;
    off_t size = 0;
    off_t pos = 0;   // the decoder's position
    off_t from = 0;  // file offset of buf[0]
    std::size_t have = 0;
    unsigned char buf[kBuffer];

    static mpg123_ssize_t read(void* self, void* out, std::size_t n) {
        auto* r = static_cast<Reader*>(self);
        auto* dst = static_cast<unsigned char*>(out);
        std::size_t done = 0;
        while (done < n) {
            if (r->pos < r->from || r->pos >= r->from + static_cast<off_t>(r->have)) {
                ssize_t got;
                do {
                    got = ::pread(r->fd, r->buf, kBuffer, r->pos);
                } while (got < 0 && errno == EINTR);
                if (got < 0) return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
                r->from = r->pos;
                r->have = static_cast<std::size_t>(got);
                if (got == 0) break;
            }
            const auto at = static_cast<std::size_t>(r->pos - r->from);
            const std::size_t k = std::min(n - done, r->have - at);
            std::memcpy(dst + done, r->buf + at, k);
            done += k;
            r->pos += static_cast<off_t>(k);
        }
        return static_cast<mpg123_ssize_t>(done);
    }
    static off_t seek(void* self, off_t offset, int whence) {
        auto* r = static_cast<Reader*>(self);
        off_t to = offset;
        if (whence == SEEK_CUR) to = r->pos + offset;
        else if (whence == SEEK_END) to = r->size + offset;
        if (to < 0) return -1;
        r->pos = to;
        return to;
    }
};

std::unique_ptr<Mp3Source> Mp3Source::open(int fd) {
    if (fd < 0) return nullptr;
    std::unique_ptr<Mp3Source> s(new Mp3Source(fd));
    mpg123_handle* h = newMp3Decoder(MPG123_ENC_SIGNED_16).release();
    if (!h) return nullptr;
    s->h_ = h;  // closed by the source from here on
    struct stat st {};
    if (::fstat(fd, &st) != 0) return nullptr;
    s->reader_ = std::make_unique<Reader>();
    s->reader_->fd = fd;
    s->reader_->size = st.st_size;
    if (mpg123_replace_reader_handle(h, &Reader::read, &Reader::seek, nullptr) != MPG123_OK) return nullptr;
    if (mpg123_open_handle(h, s->reader_.get()) != MPG123_OK) return nullptr;
    if (mpg123_scan(h) != MPG123_OK) return nullptr;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h, &s->rate_, &channels, &encoding) != MPG123_OK) return nullptr;
    if (channels != 2 || encoding != MPG123_ENC_SIGNED_16) return nullptr;
    const off_t length = mpg123_length(h);
    if (length <= 0) return nullptr;
    s->frames_ = length;
    return s;
}

Mp3Source::Mp3Source(int fd) : fd_(fd) {}

Mp3Source::~Mp3Source() {
    if (h_) {
        mpg123_close(h_);
        mpg123_delete(h_);
    }
    ::close(fd_);
}

void Mp3Source::read(std::int64_t frame, std::int16_t* out, std::int64_t count) {
    std::int64_t done = 0;
    if (frame != next_) {
        // Decoding starts some MPEG frames earlier, since a frame's sound
        // also depends on the frames before it (their bit reservoir and the
        // overlap of the synthesis); those frames are decoded and dropped.
        const std::int64_t from = std::max<std::int64_t>(0, frame - kPreroll);
        const off_t at = mpg123_seek(h_, static_cast<off_t>(from), SEEK_SET);
        next_ = at >= 0 ? static_cast<std::int64_t>(at) : -1;
        while (next_ >= 0 && next_ < frame) {
            std::size_t got = 0;
            const std::int64_t n = std::min<std::int64_t>(frame - next_, count);
            const int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(out), static_cast<std::size_t>(n) * 4, &got);
            next_ += static_cast<std::int64_t>(got / 4);
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
        }
    }
    if (next_ == frame) {
        while (done < count) {
            std::size_t got = 0;
            const int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(out + 2 * done),
                                      static_cast<std::size_t>(count - done) * 4, &got);
            done += static_cast<std::int64_t>(got / 4);
            if (r == MPG123_OK || (r == MPG123_NEW_FORMAT && got > 0)) continue;
            if (r == MPG123_NEW_FORMAT) {
                // The same format again (a stream restart) goes on; a change
                // of rate within the file ends the sound there.
                long r2 = 0;
                int c2 = 0, e2 = 0;
                mpg123_getformat(h_, &r2, &c2, &e2);
                if (r2 == rate_ && c2 == 2 && e2 == MPG123_ENC_SIGNED_16) continue;
            }
            break;
        }
        next_ = frame + done;
    }
    if (done < count) {
        std::memset(out + 2 * done, 0, static_cast<std::size_t>(count - done) * 4);
        next_ = -1;  // seek again next time
    }
}

}  // namespace qb
