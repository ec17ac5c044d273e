// The room textures' multiply in the camera view: each room surface drawn again with its
// shadow texture, limited to the window pixels that its darkened texels can reach.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/SceneData.h"
#include "scene/gl/GlCapabilities.h"
#include "scene/SceneState.h"
#include "scene/techniques/room_textures/ShadowPass.h"

namespace {

// Where the camera view's pixels lie: the current projection and modelview matrices and the
// viewport.
struct ViewTransform {
    GLdouble projection[16];
    GLdouble modelview[16];
    GLint viewport[4];
};

struct ClipPoint {
    double x, y, z, w;
};

ClipPoint ToClip(const ViewTransform& view, Vec3 p) {
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = view.modelview[r] * p.x + view.modelview[4 + r] * p.y +
                 view.modelview[8 + r] * p.z + view.modelview[12 + r];
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = view.projection[r] * eye[0] + view.projection[4 + r] * eye[1] +
                  view.projection[8 + r] * eye[2] + view.projection[12 + r] * eye[3];
    return {clip[0], clip[1], clip[2], clip[3]};
}

// Window pixels: columns x0 to x1 - 1, rows y0 to y1 - 1.
struct WindowRect {
    int x0, y0, x1, y1;
};

// Every window pixel that the parallelogram a, b, c, d (in order) can cover in the view: the
// box around its part in front of the near plane, projected, one pixel wider all round,
// within the viewport. False when no pixel can be covered.
bool CoveredPixels(const ViewTransform& view, const Vec3 (&corners)[4], WindowRect& rect) {
    ClipPoint in[4];
    for (int k = 0; k < 4; ++k) in[k] = ToClip(view, corners[k]);
    // Clipped to z >= -w, where w >= the near distance > 0 (Sutherland-Hodgman, one plane).
    ClipPoint out[8];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const ClipPoint& p = in[k];
        const ClipPoint& q = in[(k + 1) % 4];
        const double dp = p.z + p.w, dq = q.z + q.w;
        if (dp >= 0) out[count++] = p;
        if ((dp >= 0) != (dq >= 0)) {
            const double t = dp / (dp - dq);
            out[count++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z),
                            p.w + t * (q.w - p.w)};
        }
    }
    if (count == 0) return false;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int k = 0; k < count; ++k) {
        const ClipPoint& p = out[k];
        if (!(p.w > 1e-9)) return false;
        const double x = view.viewport[0] + (p.x / p.w + 1) * 0.5 * view.viewport[2];
        const double y = view.viewport[1] + (p.y / p.w + 1) * 0.5 * view.viewport[3];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    auto clampTo = [](double v, int low, int high) {
        return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
    };
    const int left = view.viewport[0], bottom = view.viewport[1];
    const int right = left + view.viewport[2], top = bottom + view.viewport[3];
    rect = {clampTo(std::floor(x0) - 1, left, right), clampTo(std::floor(y0) - 1, bottom, top),
            clampTo(std::ceil(x1) + 1, left, right), clampTo(std::ceil(y1) + 1, bottom, top)};
    return rect.x0 < rect.x1 && rect.y0 < rect.y1;
}

bool IsParallelogram(const Quad& q) {
    const Vec3 d = (q.c0 + q.c2) - (q.c1 + q.c3);
    return std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f && std::fabs(d.z) < 1e-5f;
}

// Window rectangles that do not overlap, so that the surface's multiply, scissored to each
// in turn, reaches every pixel at most once.
struct WindowRects {
    WindowRect rects[PixelRects::Max] = {};
    int count = 0;

    static bool Overlap(const WindowRect& a, const WindowRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    }
    // Joins r with every rectangle it overlaps, again until none overlaps another.
    void Add(WindowRect r) {
        for (int k = 0; k < count;) {
            if (!Overlap(rects[k], r)) {
                ++k;
                continue;
            }
            r = {std::min(r.x0, rects[k].x0), std::min(r.y0, rects[k].y0),
                 std::max(r.x1, rects[k].x1), std::max(r.y1, rects[k].y1)};
            rects[k] = rects[--count];
            k = 0;
        }
        rects[count++] = r;
    }
};

// What multiplying the surface by its shadow texture can change: false when nothing (every
// texel it samples is white), else true with the window rectangles to scissor to, or with
// whole set when the multiply must cover the whole surface.
bool ShadowReach(const ViewTransform& view, const Quad& surface,
                 const ShadowTextureRecord::Darkened& darkened, WindowRects& rects,
                 bool& whole) {
    whole = true;
    if (!darkened.known || darkened.side < 1 || !IsParallelogram(surface)) return true;
    whole = false;
    rects.count = 0;
    // The texture coordinates run from c0 (0, 0) along c1 - c0 (s) and c3 - c0 (t).
    const Vec3 S = surface.c1 - surface.c0, T = surface.c3 - surface.c0;
    auto at = [&](float s, float t) { return surface.c0 + s * S + t * T; };
    const float side = static_cast<float>(darkened.side);
    auto coordinate = [side](int texel) { return std::clamp(texel / side, 0.0f, 1.0f); };
    for (int k = 0; k < darkened.texels.count; ++k) {
        const PixelRect& texels = darkened.texels.rects[k];
        if (texels.Empty()) continue;
        // The linear filter reads the texels half a texel around the sample point: one
        // texel more on every side reaches every pixel that a darkened texel can touch.
        const float s0 = coordinate(texels.x0 - 1), s1 = coordinate(texels.x1 + 1);
        const float t0 = coordinate(texels.y0 - 1), t1 = coordinate(texels.y1 + 1);
        const Vec3 corners[4] = {at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)};
        WindowRect rect;
        if (CoveredPixels(view, corners, rect)) rects.Add(rect);
    }
    return rects.count > 0;
}

}  // namespace

// The same vertices again, so exactly the visible room pixels pass GL_LEQUAL and are
// multiplied by their shadow texel. Where the passes say which texels they darkened
// (the record), a pixel that samples only white texels is multiplied by exactly one, as
// long as the colour is white and the texture modulates it: such a surface's multiply is
// scissored to the pixels its darkened texels can reach (a few rectangles that do not
// overlap, one drawing of the surface each), or left out when it has none.
void RoomTextures::DrawRoomShadows() const {
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);

    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    const bool identityOutside = wrap == GL_CLAMP_TO_EDGE && glIsEnabled(GL_TEXTURE_2D) &&
                                 !glIsEnabled(GL_SCISSOR_TEST) && colour[0] == 1 &&
                                 colour[1] == 1 && colour[2] == 1 && environment == GL_MODULATE;
    ViewTransform view;
    if (identityOutside) {
        // Read as the floats GL keeps them (glGetDoublev is not in every GL layer this
        // program runs on: the browser's emulation lacks it).
        GLfloat projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        std::copy(std::begin(projection), std::end(projection), view.projection);
        std::copy(std::begin(modelview), std::end(modelview), view.modelview);
        glGetIntegerv(GL_VIEWPORT, view.viewport);
    }
    bool scissored = false;
    for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
        const Quad& surface = roomSurfaces[shadowed.surface];
        WindowRects rects;
        bool whole = true;
        if (identityOutside &&
            !ShadowReach(view, surface, record.darkened[shadowed.shadowTexture], rects,
                         whole))
            continue;
        if (whole != !scissored) {
            if (whole)
                glDisable(GL_SCISSOR_TEST);
            else
                glEnable(GL_SCISSOR_TEST);
            scissored = !whole;
        }
        glBindTexture(GL_TEXTURE_2D, textures[shadowed.shadowTexture]);
        if (whole) {
            DrawSurface(surface);
            continue;
        }
        for (int k = 0; k < rects.count; ++k) {
            const WindowRect& r = rects.rects[k];
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            DrawSurface(surface);
        }
    }
    if (scissored) glDisable(GL_SCISSOR_TEST);
}

namespace {

constexpr GLenum Texture0 = 0x84C0;  // GL_TEXTURE0 (OpenGL 1.3)

}  // namespace

void RoomTextures::DrawRoomInOnePass(const SceneData& scene) const {
    GLuint inUse = 0;
    bool bound = false;
    GLuint base = 0;
    for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
        // A texture the passes left white all over multiplies by exactly one (clamped to its
        // edge, no border colour creeps in): that surface is drawn as the room draws it, with
        // neither the program nor the second texture's reads, as the two passes leave it.
        const ShadowTextureRecord::Darkened& darkened = record.darkened[shadowed.shadowTexture];
        const bool white =
            wrap == GL_CLAMP_TO_EDGE && darkened.known && darkened.texels.count == 0;
        const GLuint program = white ? 0 : onePassProgram;
        if (program != inUse) {
            glsl->useProgram(program);
            inUse = program;
        }
        if (!white) {
            glsl->activeTexture(Texture0 + 1);
            glBindTexture(GL_TEXTURE_2D, textures[shadowed.shadowTexture]);
            glsl->activeTexture(Texture0);
        }
        if (!bound || scene.SurfaceTexture(shadowed.surface) != base) {
            base = scene.SurfaceTexture(shadowed.surface);
            glBindTexture(GL_TEXTURE_2D, base);
            bound = true;
        }
        DrawSurface(roomSurfaces[shadowed.surface]);
    }
    if (inUse != 0) glsl->useProgram(0);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
}

// A square of 0.15 units centred on each light, parallel to the view plane. At least one
// marker is drawn: with no lights, the one at entry 0.
