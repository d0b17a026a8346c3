#pragma once
// How a photo is meant to stand: the orientation a camera or phone notes in
// the picture's Exif data (read with libexif), and placing a pixel of the
// picture as it is stored into the picture as it is meant to be seen.

#include <cstddef>

namespace qb {

// The Exif orientations 1..8: 1 as stored, 2 mirrored left to right,
// 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the
// diagonal, 6 to be turned a quarter clockwise (a phone held upright),
// 7 mirrored along the other diagonal, 8 to be turned a quarter counter-
// clockwise.
using ExifOrientation = int;

// The orientation in the Exif block of an APP1 segment (its bytes after the
// length, starting with "Exif\0\0"); 1 when there is none or it cannot be
// read, or when it names no orientation 1..8.
ExifOrientation exifOrientation(const unsigned char* app1, std::size_t size);

// Orientations 5 to 8 swap width and height.
inline bool swapsSides(ExifOrientation o) { return o >= 5 && o <= 8; }

// Where pixel x, y of a stored picture of w × h lands in the upright one
// (which is h × w when the orientation swaps the sides).
inline void uprightPosition(ExifOrientation o, int w, int h, int x, int y, int& ux, int& uy) {
    switch (o) {
        case 2: ux = w - 1 - x, uy = y; break;
        case 3: ux = w - 1 - x, uy = h - 1 - y; break;
        case 4: ux = x, uy = h - 1 - y; break;
        case 5: ux = y, uy = x; break;
        case 6: ux = h - 1 - y, uy = x; break;
        case 7: ux = h - 1 - y, uy = w - 1 - x; break;
        case 8: ux = y, uy = w - 1 - x; break;
        default: ux = x, uy = y; break;
    }
}

}  // namespace qb
