// Picture files of any content: the loader never fails, a picture it gives
// fits the projector, and placing and mixing it stay inside the frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "singalo/core/picture_show.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::singalo;
    constexpr int kW = 320, kH = 240;
    const qb::Bitmap picture = loadPictureBytes(std::string_view(reinterpret_cast<const char*>(data), size), kW, kH);
    if (picture.empty()) return 0;
    if (picture.width() > kW || picture.height() > kH) std::abort();
    qb::Bitmap previous(kW, kH, qb::clBlack), next(kW, kH, qb::clBlack), mix(kW, kH, qb::clBlack);
    placePicture(picture, next);
    bildmischen(previous, next, mix, size % 3, static_cast<int>(size % 101));
    return 0;
}
