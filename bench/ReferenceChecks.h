// Checks that the frames compared in the benchmark draw what they claim, so that their times
// may be set against each other: the array casters and the program's display lists must
// produce the same primitives (compared in GL feedback mode, lit and textured as in the camera
// view, and plain as in the shadow pass); with the spin held still, the program's frame must
// leave the same shadow textures and the same picture as the exact-once reference (the
// statistics lines, whose figures differ from frame to frame, excepted); the frame as first
// built is compared with the exact-once reference to count the texels it got wrong (darkened
// twice where faces meet at equal depth, or left undarkened), and with its own array version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Scene;
class CasterArrays;

namespace bench {

struct Difference {
    std::size_t compared = 0;  // values (floats or bytes) compared
    std::size_t differing = 0;
    double largest = 0;        // largest absolute difference
    bool sizesMatch = true;

    bool Identical() const { return sizesMatch && differing == 0; }
};

struct CheckResult {
    Difference feedbackLit;         // camera-view state: textured, lit
    Difference feedbackPlain;       // shadow-pass state: untextured, unlit
    Difference arrayTextures;       // the first-built frame's textures, from arrays and not
    Difference exactTextures;       // the exact-once reference's textures vs the program's
    Difference exactPicture;        // the exact-once reference's picture vs the program's
    Difference noShadowPicture;     // picture of the frame without passes vs the program's
    Difference firstPassTextures;   // the first-built frame's textures vs the exact-once ones
    int exactTries = 0;             // exact-once frames drawn until one matched (or the last)

    // The program's frame draws what the references say it must.
    bool Identical() const {
        return feedbackLit.Identical() && feedbackPlain.Identical() &&
               exactTextures.Identical() && exactPicture.Identical() &&
               noShadowPicture.Identical();
    }
};

// Draws a few frames into the back buffer (not swapped) with the spin held still, for the
// current lightCount and shadowTextureSize.
CheckResult CheckReferenceFrames(Scene& scene, const CasterArrays& casters);

// The five shadow textures, RGB, one after the other.
std::vector<std::uint8_t> ReadShadowTextures(const Scene& scene);
// The back buffer's rows below the statistics lines, RGB, bottom row first.
std::vector<std::uint8_t> ReadPicture();

}  // namespace bench
