// The error map: a frame's picture with every room pixel whose shading differs from the ray
// cast's (ShadowTruth.h) tinted, one tint where the picture is darker than the truth, another
// where it is lighter, and a third, neutral one where the truth does not compare (the edge
// margin around every shadow boundary, and the pixels too dark to tell the levels apart);
// every other pixel stays as it is. And the ray cast behind it, made in two parts that can run
// at once, off the thread that draws.
//
// Plain CPU work on bottom-up RGB buffers (as glReadPixels returns them); no OpenGL.
#pragma once

#include <cstddef>
#include <memory>

#include "scene/truth/ShadowTruth.h"

// What the map makes of one pixel.
enum class ErrorKind : unsigned char {
    Outside,      // not a room pixel (a caster, a marker, nothing, the statistics rows): as it is
    NotCompared,  // an edge pixel, or one too dark in the empty frame: the neutral tint
    Matches,      // shows the truth's level: as it is
    Darker,       // shows more lights hidden than the truth
    Lighter,      // shows fewer
};

// Pixel `index` of the truth (y * width + x) against the frame's and the empty frame's RGB
// at the same place (CompareTruthPixel): a mismatch is darker when its level lies above the
// truth's count of hidden lights, that is when the shot lies below empty * 0.2^(m / n).
// offset, if given, receives CompareTruthPixel's for a compared pixel.
ErrorKind ClassifyErrorPixel(const TruthSample& sample, int lightCount,
                             const unsigned char* shotRgb, const unsigned char* emptyRgb,
                             double* offset = nullptr);

// The tints, and how much of the pixel each leaves (the rest is the tint).
struct ErrorTint {
    unsigned char rgb[3];
    int keepsOf256;  // 0: the tint alone
};
constexpr ErrorTint DarkerTint = {{255, 0, 170}, 64};    // magenta
constexpr ErrorTint LighterTint = {{0, 230, 40}, 64};    // green
constexpr ErrorTint NeutralTint = {{60, 80, 150}, 140};  // a blue grey wash

// The map's colour of a pixel of that kind whose picture is `rgb`.
void TintPixel(ErrorKind kind, const unsigned char* rgb, unsigned char* out);

// How one part of a picture compares: the truth's figures (TruthComparison, its Error() the
// share of compared pixels that differ, as the benchmark's truth_error) with the mismatches
// split by their side, and the pixels drawn in the neutral tint.
struct ErrorFigure {
    TruthComparison comparison;
    long darker = 0;
    long lighter = 0;
    long notCompared = 0;  // edge pixels and dark ones
};

// The map of columns x0 ... x1 - 1 (cut to the truth's width) written into `map`, a bottom-up
// RGB buffer of the truth's size whose other columns are left as they are; shot and empty are
// the frame and the same frame with every caster hidden, of the same size. The figure is that
// of those columns; over all of them it is CompareWithTruth's.
ErrorFigure TintErrorMap(const ShadowTruth& truth, const unsigned char* shotRgb,
                         const unsigned char* emptyRgb, int x0, int x1, unsigned char* map);

// Where threads exist, casts run off the drawing thread.
#ifdef __EMSCRIPTEN__
inline constexpr bool TruthCastOnThreads = false;
#else
inline constexpr bool TruthCastOnThreads = true;
#endif

// The ray cast of one frame in two parts: the lower rows through the camera as it is, the upper
// ones through the camera turned upside down, which meets the same rays (the picture turned half
// a turn). Each part casts one row beyond those it gives, so that the edge test of its last row
// sees both neighbours as the cast of the whole view does. The truth it gives is then
// CastShadowTruth of the view with no row left out, and the view's topRowsExcluded rows set to
// Outside afterwards: the same as the view's own cast but for the last compared row, whose
// neighbours above are looked at too (which can only make one of its pixels an edge pixel).
//
// With threads each part runs on a thread of its own, on copies of the inputs; a cast that is
// dropped (Abandon, or the object destroyed) finishes there by itself and its result is let go.
// Without them (the browser, or where a thread cannot be started) the frames cast one part at
// a time (CastNextPart).
class TruthCast {
public:
    static constexpr int Parts = 2;

    TruthCast();
    ~TruthCast();
    TruthCast(const TruthCast&) = delete;
    TruthCast& operator=(const TruthCast&) = delete;

    // A new cast of the scene through the view, any earlier one dropped. With threads true the
    // parts start at once on threads of their own; false where the threads cannot start (or
    // were not asked for): CastNextPart then casts them.
    bool Start(const TruthScene& scene, const TruthView& view, bool threads);
    // Casts the next part on this thread, unless threads cast them; false when none is left.
    bool CastNextPart();
    // Whether a cast was started and not yet taken or dropped.
    bool Started() const { return job_ != nullptr; }
    // The parts finished so far, 0 to Parts.
    int PartsDone() const;
    bool Done() const { return PartsDone() == Parts; }
    // The truth, once Done; the cast is over then. An empty truth before.
    ShadowTruth Take();
    // Drops the cast; a part still running finishes on its own.
    void Abandon() { job_.reset(); }

    // The part of the view each part gives: the rows below `split` from the first part, the
    // rest from the second (for a view of at least 4 rows; a smaller one is cast whole).
    static int SplitRow(int height) { return height / 2; }

private:
    struct Job;
    std::shared_ptr<Job> job_;
};
