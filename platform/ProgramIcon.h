// The program's icon, 32 x 32: a lit sphere casting a soft shadow on a floor. Drawn here only:
// the SDL backend gives it to its window, and tools/make_icon.cpp writes it into
// platform/Varonel.ico, the Windows program's icon resource and the browser page's favicon.
#pragma once

#include <compare>
#include <cstdint>

namespace platform::icon {

constexpr int Size = 32;

struct Rgb {
    std::uint8_t r, g, b;
    auto operator<=>(const Rgb&) const = default;  // by red, then green, then blue
};

// The colour at column x and row y, row 0 at the top; both from 0 to Size - 1.
Rgb Pixel(int x, int y);

}  // namespace platform::icon
