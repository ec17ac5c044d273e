// Checks that the reference frames draw what the program draws, so that their times may be
// set against the real frame's: the array casters must produce the same primitives as the
// immediate-mode casters (compared in GL feedback mode, lit and textured as in the camera
// view, and plain as in the shadow pass), and with the spin held still the frames must leave
// the same shadow textures and the same picture (the statistics lines, whose figures differ
// from frame to frame, excepted).
//
// The real frame is not exactly repeatable on llvmpipe: drawn again from the same state, one
// frame in ten or so leaves some hundreds to thousands of shadow texels undarkened by one
// light, that is, the depth-equal second drawing of the casters misses some fragments of the
// first. The array frame is repeatable, which points at the immediate-mode path (its vertex
// buffering splits the stream at points that move from frame to frame). So the check draws
// the real frame up to a few times and takes the first that matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Scene;

namespace bench {

class CasterArrays;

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
    Difference arrayTextures;       // shadow textures after the array frame vs the real frame
    Difference arrayPicture;        // picture of the array frame vs the real frame
    Difference noShadowPicture;     // picture of the frame without passes vs the real frame
    int realFrames = 0;             // real frames drawn until one matched (or the last try)

    bool Identical() const {
        return feedbackLit.Identical() && feedbackPlain.Identical() &&
               arrayTextures.Identical() && arrayPicture.Identical() &&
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
