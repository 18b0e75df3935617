#pragma once

#include <QImage>

namespace hyt {

// The five bitmaps every skinned control is drawn from. They are painted here,
// pixel by pixel, not loaded: the program carries no skin files.
//
//   buttonFaces  7 × 84  push button faces 7 × 21 downwards: normal, hot, pressed,
//                        disabled; drawn with margins 3.
//   comboParts  15 × 18  combo button face hot (0,0,4,18), pressed (4,0,4,18),
//                        margins left 2, top 1, right 1, bottom 1; arrow enabled
//                        (8,0,7,4), disabled (8,4,7,4); the rest of columns 8–14 key.
//   glyphs      18 × 24  on the key: check mark (0,0,9,8) / (9,0,9,8), indeterminate
//                        square (1,9,7,7) / (10,9,7,7), option dot (2,18,5,5) /
//                        (11,18,5,5), enabled / disabled.
//   circles     13 × 52  option circles 13 × 13 downwards: normal, hot, pressed,
//                        disabled; margins 5, through the key. Check box fills: hot
//                        (1,17,11,5), pressed (1,30,11,5).
//   header       9 × 20  header item slices 3 × 20: normal (0,0), hot (3,0),
//                        pressed (6,0), margins 1; background: column 1, stretched.
struct SkinBitmaps {
    QImage buttonFaces;
    QImage comboParts;
    QImage glyphs;
    QImage circles;
    QImage header;

    // How the build went: pixels written, and whether every pixel was written once.
    int pixelWrites = 0;
    bool eachPixelOnce = false;

    bool isNull() const { return buttonFaces.isNull(); }
};

// Builds the five in the order above, setting each of their 2146 pixels once.
SkinBitmaps BuildSkinBitmaps();

} // namespace hyt
