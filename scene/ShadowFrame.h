// The geometry of the shadow pass, without OpenGL: a room surface's own frame, a light
// expressed in that frame (by Gauss-Jordan elimination on the frame's columns), the frustum
// that fits the surface exactly as seen from the light, and the per-light darkening factor.
// Plain values in, plain values out; the shadow passes (ShadowPass.cpp) turn them into GL calls.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/Vec3.h"

// The surface seen as a rectangle: right (s) and up (t) in its plane, forward onto it.
struct SurfaceFrame {
    Vec3 up;       // A
    Vec3 forward;  // B, from the room onto the surface
    Vec3 right;    // C = B x A
    Vec3 centre;   // M, midpoint of the diagonal c0-c2
    float halfWidth;
    float halfHeight;
};

inline SurfaceFrame MakeSurfaceFrame(const Quad& surface) {
    SurfaceFrame frame;
    frame.up = Normalized(surface.c2 - surface.c1);
    frame.forward = Normalized(-surface.normal);
    frame.right = Normalized(Cross(frame.forward, frame.up));
    frame.centre = 0.5f * (surface.c0 + surface.c2);
    frame.halfWidth = Length(surface.c1 - surface.c0) / 2;
    frame.halfHeight = Length(surface.c2 - surface.c1) / 2;
    return frame;
}

// Rows are zero-based here; the diagnostic line prints them one-based.
struct RowExchange {
    int first;
    int second;
};

struct Elimination {
    RowExchange exchanges[2] = {};  // at most one for each of the first two columns
    int exchangeCount = 0;
    bool solved = false;  // false: some column had no non-zero element at or below the diagonal
};

// Gauss-Jordan elimination on the augmented matrix m (3 equations, right-hand side in column
// 3); on success column 3 holds the solution. Rows are exchanged only when a pivot is exactly
// zero, never to pick a larger one. Stops at the first column without a usable pivot.
inline Elimination EliminateGaussJordan(float m[3][4]) {
    Elimination result;
    for (int k = 0; k < 3; ++k) {
        if (m[k][k] == 0) {
            int j = k + 1;
            while (j < 3 && m[j][k] == 0) ++j;
            if (j == 3) return result;
            for (int c = 0; c < 4; ++c) std::swap(m[k][c], m[j][c]);
            result.exchanges[result.exchangeCount++] = {k, j};
        }
        const float pivot = m[k][k];
        for (int c = 0; c < 4; ++c) m[k][c] /= pivot;
        // Rows above k, then rows below k, each in increasing order.
        for (int r = 0; r < 3; ++r) {
            if (r == k) continue;
            const float f = m[r][k];
            for (int c = 0; c < 4; ++c) m[r][c] -= f * m[k][c];
        }
    }
    result.solved = true;
    return result;
}

// A light as u * right + v * up + w * forward from the surface's centre.
struct LightOffset {
    float u, v, w;
    Elimination elimination;
};

// When the frame's vectors do not span space, the offset is taken along the room's axes.
inline LightOffset LightInSurfaceFrame(const SurfaceFrame& frame, Vec3 light) {
    const Vec3 C = frame.right, A = frame.up, B = frame.forward;
    const Vec3 rhs = light - frame.centre;
    float m[3][4] = {
        {C.x, A.x, B.x, rhs.x},
        {C.y, A.y, B.y, rhs.y},
        {C.z, A.z, B.z, rhs.z},
    };
    LightOffset offset;
    offset.elimination = EliminateGaussJordan(m);
    if (offset.elimination.solved) {
        offset.u = m[0][3];
        offset.v = m[1][3];
        offset.w = m[2][3];
    } else {
        offset.u = rhs.x;
        offset.v = rhs.y;
        offset.w = rhs.z;
    }
    return offset;
}

// The near plane and the similar-triangle scale are this one value, so that the frustum's
// cross-section at the surface's distance is exactly the surface rectangle.
constexpr float ShadowNear = 0.1f;
constexpr double ShadowFar = 100;

struct ShadowFrustum {
    float left, right, bottom, top;
};

// The surface's edges relative to the foot of the light on its plane, scaled from the
// light's distance d = -w down to the near plane. False when the light lies on the plane
// (d = 0) or so close to it that the bounds overflow: such a light casts nothing there.
inline bool FitShadowFrustum(const SurfaceFrame& frame, const LightOffset& light,
                             ShadowFrustum& frustum) {
    const float d = -light.w;
    if (d == 0) return false;
    const float u = light.u, v = light.v;
    const ShadowFrustum f = {
        (-u - frame.halfWidth) * ShadowNear / d,
        (frame.halfWidth - u) * ShadowNear / d,
        (-v - frame.halfHeight) * ShadowNear / d,
        (frame.halfHeight - v) * ShadowNear / d,
    };
    if (!std::isfinite(f.left) || !std::isfinite(f.right) || !std::isfinite(f.bottom) ||
        !std::isfinite(f.top))
        return false;
    frustum = f;
    return true;
}

// What one light sees of a surface: the pyramid from the light through the surface's edges,
// beyond the near plane. Planes as unit normals pointing inwards with their offsets.
struct ViewVolume {
    static constexpr int PlaneCount = 5;  // the four sides, then the near plane

    Vec3 normals[PlaneCount];
    float offsets[PlaneCount];  // p is inside plane k when Dot(normals[k], p) >= offsets[k]

    // False only when the sphere lies wholly outside one plane, so that nothing in it can
    // be seen.
    bool MayContain(Vec3 centre, float radius) const {
        for (int k = 0; k < PlaneCount; ++k) {
            const Vec3& n = normals[k];
            if (n.x * centre.x + n.y * centre.y + n.z * centre.z - offsets[k] < -radius)
                return false;
        }
        return true;
    }
};

// The volume of the light at L (offset in the surface's frame) on the surface. The side
// planes pass through the light and the surface's edges, which the fitted frustum meets
// exactly; a plane that cannot be made (the light on an edge's line) is left out by
// accepting everything.
inline ViewVolume MakeViewVolume(const SurfaceFrame& frame, Vec3 light) {
    ViewVolume volume;
    const Vec3 R = frame.halfWidth * frame.right, U = frame.halfHeight * frame.up;
    const Vec3 corners[4] = {frame.centre - R - U, frame.centre + R - U, frame.centre + R + U,
                             frame.centre - R + U};
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = corners[k] - light, b = corners[(k + 1) % 4] - light;
        Vec3 n = Cross(a, b);
        const float length = Length(n);
        if (!(length > 0) || !std::isfinite(length)) {
            volume.normals[k] = {0, 0, 0};
            volume.offsets[k] = -INFINITY;
            continue;
        }
        n = (1 / length) * n;
        const Vec3 inward = frame.centre - light;
        if (n.x * inward.x + n.y * inward.y + n.z * inward.z < 0) n = -n;
        volume.normals[k] = n;
        volume.offsets[k] = n.x * light.x + n.y * light.y + n.z * light.z;
    }
    const Vec3 f = frame.forward;
    volume.normals[4] = f;
    volume.offsets[4] = f.x * light.x + f.y * light.y + f.z * light.z + ShadowNear;
    return volume;
}

// Pixels of a side x side square: columns x0 to x1 - 1, rows y0 to y1 - 1.
struct PixelRect {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Every pixel of the square that anything inside the sphere can cover, seen from the light at
// L through the frustum on the surface (FitShadowFrustum): the sphere's box in the light's
// view, projected, widened by two pixels for lines and rounding, clamped to the square. A
// sphere that reaches the near plane may cover any pixel: the whole square.
inline PixelRect SphereFootprint(const SurfaceFrame& frame, Vec3 light,
                                 const ShadowFrustum& frustum, int side, Vec3 centre,
                                 float radius) {
    const PixelRect whole = {0, 0, side, side};
    const Vec3 d = centre - light;
    const float x = d.x * frame.right.x + d.y * frame.right.y + d.z * frame.right.z;
    const float y = d.x * frame.up.x + d.y * frame.up.y + d.z * frame.up.z;
    const float z = d.x * frame.forward.x + d.y * frame.forward.y + d.z * frame.forward.z;
    if (!(z - radius > ShadowNear)) return whole;
    // x / z over the box around the sphere is largest and smallest at its corners.
    const float nearest = z - radius, farthest = z + radius;
    const float xs[2] = {std::min((x - radius) / nearest, (x - radius) / farthest),
                         std::max((x + radius) / nearest, (x + radius) / farthest)};
    const float ys[2] = {std::min((y - radius) / nearest, (y - radius) / farthest),
                         std::max((y + radius) / nearest, (y + radius) / farthest)};
    // On the near plane, then in pixels: glFrustum maps left..right onto the square's width.
    auto column = [&](float slope) {
        return (ShadowNear * slope - frustum.left) / (frustum.right - frustum.left) * side;
    };
    auto row = [&](float slope) {
        return (ShadowNear * slope - frustum.bottom) / (frustum.top - frustum.bottom) * side;
    };
    float c0 = column(xs[0]), c1 = column(xs[1]), r0 = row(ys[0]), r1 = row(ys[1]);
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(r0) || !std::isfinite(r1))
        return whole;
    auto clamp = [side](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(side)));
    };
    return {clamp(std::floor(c0) - 2), clamp(std::floor(r0) - 2), clamp(std::ceil(c1) + 2),
            clamp(std::ceil(r1) + 2)};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

// A few rectangles of a square that together hold every pixel added to them (they may
// overlap): each added rectangle is kept apart while there is room, and beyond that the two
// whose joint box grows the least are joined.
struct PixelRects {
    static constexpr int Max = 6;
    PixelRect rects[Max] = {};
    int count = 0;

    void Add(const PixelRect& r) {
        if (r.Empty()) return;
        auto contains = [](const PixelRect& outer, const PixelRect& inner) {
            return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 &&
                   outer.y1 >= inner.y1;
        };
        for (int k = 0; k < count; ++k)
            if (contains(rects[k], r)) return;
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (!contains(r, rects[k])) rects[kept++] = rects[k];
        count = kept;
        if (count == Max) {
            auto area = [](const PixelRect& a) {
                return static_cast<long long>(a.x1 - a.x0) * (a.y1 - a.y0);
            };
            int best = 0, other = 1;
            long long growth = -1;
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count; ++j) {
                    const long long g =
                        area(Union(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                    if (growth < 0 || g < growth) {
                        growth = g;
                        best = i;
                        other = j;
                    }
                }
            rects[best] = Union(rects[best], rects[other]);
            rects[other] = rects[--count];
        }
        rects[count++] = r;
    }

    PixelRect Bounds() const {
        PixelRect bounds = {0, 0, 0, 0};
        for (int k = 0; k < count; ++k) bounds = Union(bounds, rects[k]);
        return bounds;
    }
};

// Each of n lights multiplies what it shades by g = 0.2^(1/n), so k of n lights leave
// 0.2^(k/n) of white and all of them 0.2. With no lights nothing is drawn with it (0).
inline float DarkeningFactor(int lightCount) {
    if (lightCount <= 0) return 0;
    return static_cast<float>(std::pow(0.2, 1.0 / lightCount));
}

// The side of the square the pass renders and copies: the chosen size when it fits the
// drawable both ways, else the largest power of two that does. The square must stay inside
// the drawable: what glCopyTexImage2D reads beyond it is undefined (black on Mesa). An empty
// drawable (a minimised window, where no frame is drawn) still gets one texel.
inline int ShadowPassSide(int chosen, int drawableWidth, int drawableHeight) {
    const int room = std::min(drawableWidth, drawableHeight);
    if (chosen <= room) return chosen;
    int side = 1;
    while (side <= room / 2) side *= 2;
    return side;
}
