#pragma once
// Windows addresses an absolute pointer move in units of 1/65535 of the screen's width and
// height. Plain C++ so that the Win32 layer can use it without Qt.

#include <cmath>

namespace Platform {

constexpr double AbsoluteMouseRange = 65535.0;

// 65535 / extent * pixel, rounded to the nearest integer with halves to even.
inline long normalisedMouseCoordinate(unsigned pixel, unsigned screenExtent)
{
    if (screenExtent == 0)
        return 0; // no screen: nothing sensible to aim at, and no division by zero
    return std::lrint(AbsoluteMouseRange / screenExtent * pixel);
}

} // namespace Platform
