// The shadows of the camera view as they should be, found by casting rays on the CPU: for each
// pixel below the statistics rows, the ray from the camera through the pixel's centre, its
// first hit, and for a room surface the lights that the casters' triangles hide from that
// point. Then the picture the program drew, read back, is checked against it.
//
// Nothing here calls OpenGL or shares the shadow textures' code: the perspective (45 degrees
// vertically, near 0.1, far 100), the camera frame, the casters' placement (translate, turn
// about x by spinAngleX when the caster spins so, about y by spinAngleY, scale) and the
// darkening (0.2 of the brightness at a point that every light misses, 0.2^(m/n) with m of
// n lights hidden) are all written out again below, so that a fault in the program's own
// version of any of them shows as a difference. The triangles are the captured vertex arrays
// (CaptureSphere, CaptureTorus, CaptureModel), each strip or quad split as GL splits it.
//
// Where the picture may honestly differ, pixels are left out of the count:
//   - Edge pixels. The program's shadow texture has S x S texels over each surface (s and t
//     from 0 to 1 over its quad; texel i covers s from i / S to (i + 1) / S), each shaded as
//     its centre is, and the camera view filters them linearly: a pixel's value mixes the
//     2 x 2 texels whose centres lie less than one texel from its surface point along each
//     axis, and where all four carry one blocked-light set it is that set's level exactly.
//     So the pixel is "interior" when the blocked set at the point itself is the set at the
//     centres of the texels it mixes (at the surface's border clamped to the outermost
//     texels, as clamp-to-edge wrapping reads them), with a rounding of TexelRounding
//     (0.05 texels) both ways:
//       - the texels mixed are those whose centres lie within one texel plus the rounding of
//         the point along each axis: three along an axis where the point lies within the
//         rounding of a texel centre, where the filter's own arithmetic may take in the
//         texel beyond at a small weight;
//       - each of them must be steady: the same set at the four corners of the square of the
//         rounding around its centre, since the rasteriser, with its fixed-point vertices,
//         may put a centre that close to a shadow's edge on either side. (A straight edge
//         within the rounding of the centre leaves a corner on its other side.)
//     The margin is thus the filter's reach and no more: a texel wrongly shaded where the
//     filter mixes it in shows, so a shadow one texel off on a surface is caught along its
//     boundary, which a margin of the 4 x 4 texels around the point would leave out whole.
//     llvmpipe needs a rounding of 0.01 texels (at 0 it puts a few centres on the
//     other side); 0.05 leaves room for other rasterisers. The bound is in texels of the
//     surface's own coordinates, whatever the camera's angle: at S = 128 one texel of the
//     4-unit walls is 0.031 units. In the camera view itself, a pixel is an edge pixel too
//     when the first hit changes within 0.05 pixels of its centre, where the rasteriser's
//     fixed-point vertex positions may give it to the other side.
//   - Wireframe (TruthScene::wireframe). The program then draws the casters as the outlines
//     of their triangles, lines one pixel wide, in the camera view and in the shadow passes
//     alike, so a shadow is the outlines of the caster's faces, not its silhouette: inside a
//     solid shadow any level may show. Only what no outline can reach is told then, at level
//     0: a room point that every light reaches, whose mixed texels' centres (as above) lie
//     farther than OutlineTexels (one texel) from anything that could put a caster between
//     them and a light, and whose pixel lies farther than OutlinePixels (one) from the
//     casters as the camera sees them. Both are judged by the bounding spheres of groups of
//     a caster's triangles, widened by those distances, so they never take an outline's
//     texel for a clear one; every other room pixel is an edge pixel.
//   - Dark pixels. A level is read from two 8-bit values in the channel brightest in the
//     empty frame: the frame, and the same frame with every caster hidden (hidden casters
//     cast nothing, and the room's lighting does not depend on them). The frame's value is the
//     empty value times the shadow texel, rounded; the texel, 8-bit itself and made by m
//     multiplications, lies within a code of 255 * 0.2^(m / n). So a pixel is taken to show
//     level m when it lies within LevelToleranceCodes + LevelToleranceShare * empty of
//     empty * 0.2^(m / n) (llvmpipe stays within 0.75 codes) and its level rounds to m.
//     Where the empty value is so dark that the two darkest levels lie closer than twice that
//     tolerance, a wrong level could pass for the right one: pixels below DarkestComparable(n)
//     (40 up to 4 lights, 45 at 5, 82 at 8, 111 at 10) are counted apart, not compared. Never
//     below 40, where the darkest level is still 8 codes and its rounding 6 % of it.
//
// Pixels are addressed bottom-up throughout, as glReadPixels returns them: index
// y * width + x with y = 0 the lowest row; RGB buffers are width * height * 3 bytes, tightly
// packed (GL_PACK_ALIGNMENT 1).
//
// In use, with the objects spinning (the truth is cast for the placements of the frame just
// drawn, so a shadow texture kept from an earlier frame shows):
//   hide every object, scene.DrawFrame() with the spin held, read into empty, show them
//   again (the empty room does not change with the spin);
//   scene.DrawFrame(); read the back buffer into shot;
//   truth = CastShadowTruth(scene, ProgramTruthView(w, h, side));  // that frame's placements
//   comparison = CompareWithTruth(truth, shot, empty);
// and again after the next frames, which the time the cast took has turned far. The cast
// takes about 0.15 s at 800 x 600 with 2 lights and S = 128, 1.4 s with 10 lights and
// S = 512 (Release build); one truth serves every technique drawn in the same placements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Vec3.h"

struct SceneData;

// The camera view in pixels: the viewport's size, the perspective's aspect ratio (the
// program's is the drawable's width over its height, which is the viewport's at full size),
// the rows at the top that the statistics text covers, and the shadow textures' side S as the
// passes rendered it.
struct TruthView {
    int width = 800;
    int height = 600;
    double aspect = 800.0 / 600.0;
    int topRowsExcluded = 48;
    int shadowTexels = 128;
};

// The program's view of width x height pixels: aspect width / height, and the three
// statistics rows, 16 units each of the font's 600-unit text space, excluded at the top.
// shadowTexels is the side the passes render, which is the chosen texture size unless the
// drawable is smaller than it (then the largest power of two that fits).
TruthView ProgramTruthView(int width, int height, int shadowTexels);

// A triangle in room coordinates.
struct TruthTriangle {
    Vec3 a, b, c;
};

constexpr int MaxTruthLights = 31;

// Everything the ray cast looks at, in room coordinates. The room is always the program's
// five surfaces (roomSurfaces); they receive shadows and cast none.
struct TruthScene {
    Vec3 eye = {2, 2, 8};
    Vec3 direction = {0, 0, -1};
    Vec3 up = {0, 1, 0};
    Vec3 right = {1, 0, 0};
    std::vector<std::vector<TruthTriangle>> casters;  // the visible casters, placed
    std::vector<Vec3> lights;                         // the first MaxTruthLights count
    // The light markers: squares of 0.15 units centred here, parallel to the view plane (along
    // `right` and `up`). They cover what lies behind them, so their pixels are not the room's.
    std::vector<Vec3> markers;
    // The casters drawn as the outlines of their triangles, in the camera view and in the
    // shadow passes alike (the program's wireframe); what is told then is said at the top.
    bool wireframe = false;
};

// The program's scene as it stands, to be taken after a frame (which moves the camera): the
// camera's pose, the seven casters as objectPlacements, CasterLayout and the spin angles place
// them (hidden ones left out), the first lightCount lights, the markers DrawLightMarkers
// draws, and whether wireframe is on. A model the scene has not loaded casts nothing.
TruthScene ProgramTruthScene(const SceneData& scene);

// Bit i is set when some caster triangle crosses the segment from `point` to light i.
std::uint32_t BlockedLights(const TruthScene& scene, Vec3 point);

enum class TruthPixel : unsigned char {
    Outside,   // not a room pixel: a caster, a marker, nothing, or a statistics row
    Edge,      // a room pixel within reach of a boundary (see above); not compared
    Interior,  // a room pixel whose level the picture must show
};

struct TruthSample {
    TruthPixel kind = TruthPixel::Outside;
    signed char surface = -1;  // index into roomSurfaces for a room pixel
    unsigned char shaded = 0;  // m: how many lights the casters hide from the point
};

struct ShadowTruth {
    int width = 0;
    int height = 0;
    int lightCount = 0;
    std::vector<TruthSample> pixels;  // bottom-up

    const TruthSample& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// How far from a texel's centre the rasteriser may place a shadow's edge on the wrong side
// of it, and how far from the pixel's point the camera view's filter may read, in texels.
constexpr double TexelRounding = 0.05;

// Whether a room point at texture coordinates (s, t) of surface `surface` is interior or edge
// for textures of `texels` per side, and how many lights are hidden from it.
TruthSample ClassifySurfacePoint(const TruthScene& scene, int surface, double s, double t,
                                 int texels);

ShadowTruth CastShadowTruth(const TruthScene& scene, const TruthView& view);
// The program's scene as it stands (ProgramTruthScene).
ShadowTruth CastShadowTruth(const SceneData& scene, const TruthView& view);

// The expected brightness of a point that m of n lights miss, as a share of the unshadowed
// room: 0.2^(m / n).
double TruthLevel(int shaded, int lightCount);

// The least brightest-channel value of the empty room at which the n + 1 levels are told
// apart (see above): never below 40.
int DarkestComparable(int lightCount);

// How the program's picture compares with the truth, over the interior pixels.
struct TruthComparison {
    long interior = 0;     // interior pixels of the truth
    long dark = 0;         // of those, too dark in the empty frame to tell the levels apart
    long compared = 0;     // interior - dark
    long mismatched = 0;   // of the compared, those whose level is not the truth's
    long shadowed = 0;     // of the compared, those that some light misses (m > 0)
    long shadowedMismatched = 0;  // of those, the mismatched
    double worstOffset = 0;  // the largest |n ln(r) / ln(0.2) - m| over the compared pixels
    // The share of compared pixels that mismatched; 0 when none were compared.
    double Error() const { return compared > 0 ? static_cast<double>(mismatched) / compared : 0; }
    // The same over the shadowed pixels alone, where a shadow's fault is not diluted by the
    // lit room around it; 0 when none were compared.
    double ShadowedError() const {
        return shadowed > 0 ? static_cast<double>(shadowedMismatched) / shadowed : 0;
    }
    // The counts of another comparison added, the worst offset the larger: several frames'
    // comparisons as one.
    TruthComparison& operator+=(const TruthComparison& other);
};

// The level a pixel shows: r = shot / empty in the channel brightest in the empty frame,
// m' = n ln(r) / ln(0.2) rounded. It matches the truth's m when m' = m and the shot lies
// within the tolerance of empty * 0.2^(m / n), so that a darkening of the wrong strength
// fails even where it rounds to the right count (0.25 in place of 0.2 at two lights: 10 codes
// off at an empty 200). Returns -1 for a pixel that cannot be compared (dark), else whether
// it matched (1) or not (0); offset, if given, receives n ln(r) / ln(0.2) - m.
int CompareTruthPixel(const TruthSample& truth, int lightCount, const unsigned char* shotRgb,
                      const unsigned char* emptyRgb, double* offset = nullptr);

// How far the shot's value may lie from empty * 0.2^(m / n): this many codes for the
// roundings of the frame's multiplication, plus this share of the empty value for the shadow
// texel's own code.
constexpr double LevelToleranceCodes = 1.5;
constexpr double LevelToleranceShare = 1.0 / 255;

// shot: the frame; empty: the same frame with every caster hidden. Both bottom-up RGB of the
// truth's size.
TruthComparison CompareWithTruth(const ShadowTruth& truth, const unsigned char* shotRgb,
                                 const unsigned char* emptyRgb);
// The share of compared interior pixels whose level differs from the truth's.
double TruthError(const ShadowTruth& truth, const unsigned char* shotRgb,
                  const unsigned char* emptyRgb);

// A binary PPM (top-down, as the format has it) of where the picture agrees: black outside
// the room, dark blue on edge pixels, olive on dark ones, the truth's level in grey where the
// picture matches and red where it does not. False when the file cannot be written.
bool WriteTruthErrorMap(const std::string& path, const ShadowTruth& truth,
                        const unsigned char* shotRgb, const unsigned char* emptyRgb);
