// Writes platform/Varonel.ico, the Windows program's icon (resource 103) and the browser page's
// favicon, from the one drawing of the icon (platform/ProgramIcon.cpp): 32 x 32, once in the
// 16 colours of the standard Windows palette and once in 256 colours, which hold the drawing's
// colours exactly.
//
//   varonel_make_icon FILE          writes the icon to FILE
//   varonel_make_icon --check FILE  exits 1 when FILE is not that icon, byte for byte
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/ProgramIcon.h"

namespace {

using platform::icon::Rgb;
using platform::icon::Size;
using Bytes = std::vector<std::uint8_t>;

// The 16 colours of the standard Windows palette.
const std::vector<Rgb> Vga = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The first palette entry nearest to the colour.
std::uint8_t Nearest(const std::vector<Rgb>& palette, const Rgb& colour) {
    const auto distance = [&colour](const Rgb& p) {
        const int r = p.r - colour.r, g = p.g - colour.g, b = p.b - colour.b;
        return r * r + g * g + b * b;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < palette.size(); ++i)
        if (distance(palette[i]) < distance(palette[best])) best = i;
    return static_cast<std::uint8_t>(best);
}

// One image of the icon group: its bitmap header, palette, colour rows bottom row first, and
// an AND mask that leaves every pixel opaque. Empty when the drawing has more than 256 colours.
Bytes Image(int bits) {
    std::vector<Rgb> palette = Vga;
    if (bits == 8) {
        std::set<Rgb> colours;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) colours.insert(platform::icon::Pixel(x, y));
        if (colours.size() > 256) return {};
        palette.assign(colours.begin(), colours.end());
        palette.resize(256, Rgb{0, 0, 0});
    }
    Bytes rows;
    for (int y = Size - 1; y >= 0; --y) {
        for (int x = 0; x < Size; x += 2) {
            const std::uint8_t left = Nearest(palette, platform::icon::Pixel(x, y));
            const std::uint8_t right = Nearest(palette, platform::icon::Pixel(x + 1, y));
            if (bits == 4) {
                rows.push_back(static_cast<std::uint8_t>(left << 4 | right));
            } else {
                rows.push_back(left);
                rows.push_back(right);
            }
        }
    }
    const Bytes mask(Size / 8 * Size, 0);  // rows of 32 bits are 4-byte aligned already

    Bytes image;
    Put32(image, 40);                      // the header's size
    Put32(image, Size);                    // width
    Put32(image, Size * 2);                // height: the colour rows and the mask's
    Put16(image, 1);                       // planes
    Put16(image, static_cast<unsigned>(bits));
    Put32(image, 0);                       // no compression
    Put32(image, static_cast<std::uint32_t>(rows.size() + mask.size()));
    Put32(image, 0);                       // no resolution
    Put32(image, 0);
    Put32(image, static_cast<std::uint32_t>(palette.size()));
    Put32(image, 0);                       // every colour matters
    for (const Rgb& c : palette) image.insert(image.end(), {c.b, c.g, c.r, 0});
    image.insert(image.end(), rows.begin(), rows.end());
    image.insert(image.end(), mask.begin(), mask.end());
    return image;
}

Bytes IconFile() {
    const std::vector<std::pair<int, Bytes>> images = {{4, Image(4)}, {8, Image(8)}};
    Bytes out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon
    Put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const auto& [bits, data] : images) {
        if (data.empty()) return {};
        out.push_back(Size);
        out.push_back(Size);
        out.push_back(bits == 4 ? 16 : 0);  // colours; 0 stands for 256
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, static_cast<unsigned>(bits));
        Put32(out, static_cast<std::uint32_t>(data.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] FILE\n", argv[0]);
        return 2;
    }
    const std::string path = argv[argc - 1];
    const Bytes icon = IconFile();
    if (icon.empty()) {
        std::fprintf(stderr, "The icon has more than 256 colours\n");
        return 1;
    }
    if (check) {
        std::ifstream in(path, std::ios::binary);
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (file == icon) return 0;
        std::fprintf(stderr, "%s is not the icon platform/ProgramIcon.cpp draws; "
                             "write it again with this program\n", path.c_str());
        return 1;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    if (!out) {
        std::fprintf(stderr, "%s cannot be written\n", path.c_str());
        return 1;
    }
    return 0;
}
