// Pictures and frame times of the cube-map shadows (CubeMapPeer.h) beside the program's own
// frame: builds the real scene from data/ in an 800 x 600 window, puts n lights where the
// frame benchmark puts them, holds the spin still, and
//   --ours FILE   writes the program's frame (Scene::DrawFrame) as a PNG,
//   --peer FILE   writes the cube-map frame of the same view as a PNG,
//   --time N      prints the median of N cube-map frames (frame, swap, glFinish) as
//                 "peer lights=L size=S median_ms=X".
// Run it from the repository root (the scene reads data/ relative to the working directory).
#include <GL/gl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/RenderWindow.h"
#include "scene/CasterArrays.h"
#include "bench/BenchWindow.h"
#include "bench/CubeMapPeer.h"
#include "bench/FrameStats.h"
#include "platform/GlWindow.h"
#include "platform/Platform.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"

namespace {

using bench::BenchWindow;
using bench::DrainEvents;
using bench::TimeFrame;
using bench::UseLights;

constexpr int Width = bench::WindowWidth;
constexpr int Height = bench::WindowHeight;

struct Options {
    int lights = 3;
    int size = 512;  // the cube maps' side, and the program's shadow texture size
    std::string ours;
    std::string peer;
    int timeFrames = 0;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: varonel_peer_shot [--lights N] [--size S] [--ours FILE.png] "
                 "[--peer FILE.png] [--time N]\n"
                 "  N lights 0 to %d, S 1 to 512 (to 4096 without --ours)\n",
                 MaxLights);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--lights" && hasValue)
            options.lights = std::atoi(argv[++i]);
        else if (arg == "--size" && hasValue)
            options.size = std::atoi(argv[++i]);
        else if (arg == "--ours" && hasValue)
            options.ours = argv[++i];
        else if (arg == "--peer" && hasValue)
            options.peer = argv[++i];
        else if (arg == "--time" && hasValue)
            options.timeFrames = std::atoi(argv[++i]);
        else
            return false;
    }
    const int largest = options.ours.empty() ? 4096 : 512;
    return options.lights >= 0 && options.lights <= MaxLights && options.size >= 1 &&
           options.size <= largest && options.timeFrames >= 0 &&
           (options.timeFrames > 0 || !options.ours.empty() || !options.peer.empty());
}

// The back buffer as RGB rows, top row first.
std::vector<std::uint8_t> ReadBackBuffer() {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(Width) * Height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> rows(bottomUp.size());
    const std::size_t stride = static_cast<std::size_t>(Width) * 3;
    for (int y = 0; y < Height; ++y)
        std::memcpy(&rows[static_cast<std::size_t>(y) * stride],
                    &bottomUp[static_cast<std::size_t>(Height - 1 - y) * stride], stride);
    return rows;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, &out[start], static_cast<uInt>(out.size() - start));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// An 8-bit RGB PNG: every row unfiltered, the whole image one zlib stream.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
              int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + y * stride, rgb.begin() + (y + 1) * stride);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});

    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written;
}

// A few frames first, so that nothing of the first one (texture uploads, shader variants,
// the frame-rate figure) shows; then the picture of the next.
bool Shoot(const std::function<void()>& frame, const BenchWindow& window,
           const std::string& path) {
    for (int i = 0; i < 3; ++i) {
        frame();
        window.Swap();
        DrainEvents();
    }
    frame();
    const std::vector<std::uint8_t> picture = ReadBackBuffer();
    window.Swap();
    return WritePng(path, picture, Width, Height);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }

    return bench::RunWithScene("Varonel cube map shadows", [&](std::FILE* out,
                                                               BenchWindow& window, Scene& scene,
                                                               const CasterArrays& casters) {
        int status = 0;
        bench::CubeMapPeer peer;
        if (!peer.Create(options.size)) {
            status = 1;
        } else {
            UseLights(scene, options.lights);
            shadowTextureSize = std::min(options.size, 512);
            spinEnabled = 0;
            spinAngleX = 0;
            spinAngleY = 0;

            const std::function<void()> ours = [&scene] { scene.DrawFrame(); };
            const std::function<void()> cubeMaps = [&scene, &peer, &casters] {
                peer.DrawFrame(scene, casters);
            };
            if (!options.ours.empty() && !Shoot(ours, window, options.ours)) status = 1;
            if (!options.peer.empty() && !Shoot(cubeMaps, window, options.peer)) status = 1;
            if (options.timeFrames > 0) {
                for (int i = 0; i < 5; ++i) TimeFrame(cubeMaps, window);
                std::vector<double> times;
                for (int i = 0; i < options.timeFrames; ++i) {
                    times.push_back(TimeFrame(cubeMaps, window));
                    DrainEvents();
                }
                std::fprintf(out, "peer lights=%d size=%d median_ms=%.2f\n", options.lights,
                             options.size, bench::Summarize(times).median);
            }
        }
        peer.Destroy();
        return status;
    });
}
