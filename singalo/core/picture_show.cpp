#include "singalo/core/picture_show.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/core/regular_file.h"
#include "platform/media/jpeg_picture.h"

namespace qb::singalo {

namespace {

Bitmap fromQImage(const QImage& image) {
    Bitmap out(image.width(), image.height(), clBlack);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint32_t* row = out.row(y);
        for (int x = 0; x < image.width(); ++x) row[x] = line[x] & 0x00FFFFFFu;
    }
    return out;
}

std::uint32_t le(std::string_view b, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A bitmap file's size as it declares it, when the file holds the pixels it
// declares: rows of w × bits per pixel (rounded up to 4 bytes) for each of
// the |h| rows from the pixel offset on, or for a run-length coded one
// (4 and 8 bits) the coded size it names. nullopt when it is cut short or its
// header makes no sense. Rows go bottom-up, or top-down when h < 0.
std::optional<QSize> wholeBitmapSize(std::string_view b) {
    constexpr std::size_t kFileHeader = 14;
    if (b.size() < kFileHeader + 12) return std::nullopt;
    const std::uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
    long long w = 0, h = 0;
    std::uint32_t bits = 0, compression = 0, coded = 0;
    if (header == 12) {  // the oldest form: sizes of 16 bits
        w = le(b, 18, 2), h = le(b, 20, 2), bits = le(b, 24, 2);
    } else if (header >= 40 && b.size() >= kFileHeader + 40) {
        w = static_cast<std::int32_t>(le(b, 18, 4)), h = static_cast<std::int32_t>(le(b, 22, 4));
        bits = le(b, 28, 2), compression = le(b, 30, 4), coded = le(b, 34, 4);
    } else {
        return std::nullopt;
    }
    h = std::llabs(h);
    if (w <= 0 || h <= 0 || bits == 0 || bits > 32 || offset < kFileHeader + header || offset > b.size())
        return std::nullopt;
    const bool runLength = compression == 1 || compression == 2;
    const unsigned long long need =
        runLength ? coded : static_cast<unsigned long long>((w * bits + 31) / 32 * 4) * static_cast<unsigned long long>(h);
    if ((runLength && coded == 0) || need > b.size() - offset) return std::nullopt;
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

// Bitmaps and whatever else Qt reads; the size is checked before decoding.
Bitmap loadWithQt(std::string_view bytes, int maxW, int maxH) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt reads a top-down bitmap well but gives its height as negative, and
    // it reads one that is cut short or declares far more than it holds as
    // a picture with black or undefined parts: bitmaps are measured here.
    QSize size = reader.size();
    if (reader.format() == "bmp") {
        const std::optional<QSize> whole = wholeBitmapSize(bytes);
        if (!whole) return {};
        size = *whole;
    }
    if (!size.isValid() || size.width() > kMaxJpegSide || size.height() > kMaxJpegSide ||
        static_cast<long long>(size.width()) * size.height() > kMaxJpegPixels)
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    if (image.width() > maxW || image.height() > maxH)
        image = image.scaled(maxW, maxH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return fromQImage(image.convertToFormat(QImage::Format_RGB32));
}

}  // namespace

Bitmap loadPictureBytes(std::string_view bytes, int maxW, int maxH) {
    if (maxW <= 0 || maxH <= 0 || bytes.size() < 4) return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (data[0] == 0xFF && data[1] == 0xD8) {
        bool complete = false;
        Bitmap b = decodeJpeg(data, bytes.size(), maxW, maxH, &complete);
        return complete ? b : Bitmap{};
    }
    return loadWithQt(bytes, maxW, maxH);
}

Bitmap loadPicture(const std::string& path, int maxW, int maxH) {
    std::string bytes;
    if (!readRegularFile(path, bytes)) return {};
    return loadPictureBytes(bytes, maxW, maxH);
}

void placePicture(const Bitmap& picture, Bitmap& frame) {
    std::fill(frame.pixels().begin(), frame.pixels().end(), 0u);
    const int W = frame.width(), H = frame.height(), w = picture.width(), h = picture.height();
    if (picture.empty() || w > W || h > H) return;
    // Narrower than the screen (W / H > w / h): centred.
    const int x = static_cast<long long>(W) * h > static_cast<long long>(w) * H ? (W - w) / 2 : 0;
    for (int y = 0; y < h; ++y) std::copy_n(picture.row(y), w, frame.row(y) + x);
}

BlendWeights blendWeights(int mode, int progress) {
    progress = std::clamp(progress, 0, 100);
    if (mode == kAusEin) {
        if (progress <= 4) return {100, 0};
        if (progress >= 95) return {0, 100};
        if (progress >= 45 && progress <= 54) return {0, 0};
        // Bands of ten around 10, 20, 30, 40 (old) and 60, 70, 80, 90 (new).
        const int band = (progress + 5) / 10;  // 1..4 old, 6..9 new
        if (band <= 4) return {100 - 20 * band, 0};
        return {0, 20 * (band - 5)};
    }
    return {100 - progress, progress};
}

void bildmischen(const Bitmap& prev, const Bitmap& next, Bitmap& mix, int mode, int progress) {
    assert(prev.width() == mix.width() && next.width() == mix.width());
    assert(prev.height() == mix.height() && next.height() == mix.height());
    const BlendWeights wt = blendWeights(mode, progress);
    const std::size_t n = mix.pixels().size();
    const std::uint32_t* a = prev.pixels().data();
    const std::uint32_t* b = next.pixels().data();
    std::uint32_t* out = mix.pixels().data();
    if (wt.oldPct == 100 && wt.newPct == 0) {
        std::copy_n(a, n, out);
        return;
    }
    if (wt.newPct == 100 && wt.oldPct == 0) {
        std::copy_n(b, n, out);
        return;
    }
    // Byte by byte over blue, green, red and the fourth byte (0 in both, so
    // 0 in the mix): the sums stay below 2^16, which lets the compiler work
    // on many bytes at once.
    const auto wo = static_cast<std::uint16_t>(wt.oldPct), wn = static_cast<std::uint16_t>(wt.newPct);
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    auto* po = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < n * 4; ++i)
        po[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pa[i] * wo + pb[i] * wn) / 100);
}

}  // namespace qb::singalo
