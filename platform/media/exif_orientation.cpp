/*
 * Reads the Exif orientation tag from an APP1 block with libexif, after checking the length and
 * the six-byte header by hand; every failure gives orientation 1.
 */
#include "platform/media/exif_orientation.h"

#include <libexif/exif-data.h>

#include <memory>

namespace qb {

ExifOrientation exifOrientation(const unsigned char* app1, std::size_t size) {
    static constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    // Fourteen bytes are the six-byte header plus the eight-byte TIFF header; larger input than
    // 0xFFFF is refused, which keeps the cast to unsigned int below exact.
    if (!app1 || size < sizeof kExifHeader + 8 || size > 0xFFFF) return 1;
    for (std::size_t i = 0; i < sizeof kExifHeader; ++i)
        if (app1[i] != kExifHeader[i]) return 1;
    const std::unique_ptr<ExifData, void (*)(ExifData*)> data(exif_data_new(), exif_data_unref);
    if (!data) return 1;
    // Read what is there; nothing is added or corrected.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), app1, static_cast<unsigned int>(size));
    const ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!e || e->format != EXIF_FORMAT_SHORT || e->components < 1 || !e->data || e->size < 2) return 1;
    const ExifShort v = exif_get_short(e->data, exif_data_get_byte_order(data.get()));
    return v >= 1 && v <= 8 ? static_cast<ExifOrientation>(v) : 1;
}

}  // namespace qb
