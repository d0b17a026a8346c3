// libFuzzer target for the tag editor's MP3 reading: the ID3v2 frame reader,
// the cover picture decoded at the size the window shows it, the ID3v1
// reader, the first frame's bitrate and the file-name rules. The input is
// taken as the bytes of a whole loaded file.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/text.h"
#include "platform/media/jpeg_picture.h"
#include "tagsmith/genres.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/title_text.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Every field is whole UTF-8 within its character limit.
void checkFields(const qb::tagsmith::TagFields& f) {
    for (const std::string* s : {&f.artist, &f.title, &f.album}) {
        check(qb::text::charCount(*s) <= 30);
    }
    check(qb::text::charCount(f.year) <= 4);
    check(f.genreIndex >= -1 && f.genreIndex < qb::tagsmith::kGenreCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::tagsmith;
    TagFields f;
    TagPicture pic;
    if (hasId3v2(data, size)) {
        readId3v2(data, size, f, pic);
        if (pic.kind != TagPicture::Kind::None) {
            if (pic.copy.empty()) check(pic.offset + pic.length <= size && pic.offset >= 10);
            else check(pic.offset == 0 && pic.length == pic.copy.size());
            if (pic.kind == TagPicture::Kind::Jpeg) {
                // The cover box of the main window.
                const qb::Bitmap cover = qb::decodeJpeg(pic.bytes(data), pic.length, 164, 164);
                check(cover.width() <= 164 && cover.height() <= 164);
            }
        }
    } else if (hasId3v1(data, size)) {
        readId3v1(data + size - 128, f);
    }
    checkFields(f);
    const int rate = firstFrameBitrate(data, size);
    check(rate >= 8 && rate <= 448);
    const std::string_view asText(reinterpret_cast<const char*>(data), size);
    const auto name = buildFileName({std::string(asText.substr(0, size / 2)), std::string(asText.substr(size / 2)),
                                     "07", true, size % 2 == 0, size % 3 == 0, 'R', false});
    // A built name holds letters, digits, "-", "_" and its extension only.
    if (name) check(saveNameAllowed(*name) && name->ends_with(".mp3"));
    const WavNameData w = titleFromWavName(asText);
    check(qb::text::charCount(w.title) <= 30);
    return 0;
}
