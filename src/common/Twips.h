#pragma once

#include <QtGlobal>

namespace kvl {

// Positions and sizes of the program's screens are stated in twips: 15 twips to a pixel.
constexpr int twipsPerPixel = 15;
constexpr int px(int twips) { return twips >= 0 ? (twips + twipsPerPixel / 2) / twipsPerPixel
                                                : -((-twips + twipsPerPixel / 2) / twipsPerPixel); }
constexpr int twips(int pixels) { return pixels * twipsPerPixel; }

} // namespace kvl
