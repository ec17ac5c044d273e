#include "scene/techniques/cube_maps/CubeMapPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/CasterArrays.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/ShadowFrame.h"

namespace {

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The six faces in the order GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, each seen along its axis with
// the up vector that puts the face's texture origin at the viewport's lower left; side and up
// are the face's other two axes.
struct CubeFace {
    Vec3 forward;
    Vec3 up;
};
constexpr CubeFace CubeFaces[6] = {
    {{1, 0, 0}, {0, -1, 0}},  {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}},  {{0, 0, -1}, {0, -1, 0}},
};

// The view from eye along forward with the given up, column-major as glLoadMatrixf takes it.
void LookAlong(Vec3 eye, Vec3 forward, Vec3 up, float m[16]) {
    const Vec3 s = Cross(forward, up);
    const Vec3 u = Cross(s, forward);
    const Vec3 rows[3] = {s, u, -forward};
    for (int i = 0; i < 3; ++i) {
        m[0 + i] = rows[i].x;
        m[4 + i] = rows[i].y;
        m[8 + i] = rows[i].z;
        m[12 + i] = -Dot(rows[i], eye);
    }
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
}

// Whether a sphere at p from the light (radius r) may reach into the face's frustum, the
// pyramid |side . q| <= forward . q, |up . q| <= forward . q between near and far.
bool MeetsFace(const CubeFace& face, Vec3 p, float r, float nearPlane, float farPlane) {
    const float f = Dot(face.forward, p);
    if (f + r < nearPlane || f - r > farPlane) return false;
    const Vec3 side = Cross(face.forward, face.up);
    const float a = Dot(side, p), b = Dot(face.up, p);
    // The side planes' unit normals are (forward -+ axis) / sqrt 2.
    const float reach = r * 1.41421357f;
    return f - a >= -reach && f + a >= -reach && f - b >= -reach && f + b >= -reach;
}

}  // namespace

bool CubeMapPasses::Begin(int size, int polygonMode) {
    MapInputs inputs;
    std::memset(&inputs, 0, sizeof inputs);
    inputs.size = size;
    inputs.polygonMode = polygonMode;
    for (int i = 0; i < ObjectCount; ++i) inputs.placements[i] = objectPlacements[i];
    inputs.spinAngleX = spinAngleX;
    inputs.spinAngleY = spinAngleY;
    const bool asBefore = mapsKnown_ && std::memcmp(&inputs, &inputs_, sizeof inputs) == 0;
    inputs_ = inputs;
    mapsKnown_ = true;
    return asBefore;
}

void CubeMapPasses::ForgetFaces() {
    std::memset(faceEmpty_, 0, sizeof faceEmpty_);
    Forget();
}

void CubeMapPasses::Render(const PlacedCasters& casters, const float (*lights)[4], int count,
                           bool castersAsBefore, CubeMapSteps& steps,
                           CubeMapStatistics& statistics) {
    // Each visible caster's bounding sphere.
    struct Sphere {
        int caster;
        Vec3 centre;
        float radius;
    };
    Sphere spheres[ObjectCount];
    int visible = 0;
    for (int i = 0; i < ObjectCount; ++i) {
        const ObjectPlacement& o = objectPlacements[CasterLayout[i].object];
        if (IsVisible(o) && casters[i].count > 0)
            spheres[visible++] = {i, {o.x, o.y, o.z}, casters[i].radius};
    }

    const int n = std::clamp(count, 0, MaxLights);
    for (int i = 0; i < n; ++i) {
        // Every caster lies in reach of every light (the six faces see all around), so a
        // light's maps are kept while it and the casters are as they were.
        const Vec3 L = {lights[i][0], lights[i][1], lights[i][2]};
        if (castersAsBefore && lightKnown_[i] && lightPositions_[i][0] == L.x &&
            lightPositions_[i][1] == L.y && lightPositions_[i][2] == L.z) {
            ++statistics.lightsKept;
            continue;
        }
        lightKnown_[i] = true;
        for (int c = 0; c < 3; ++c) lightPositions_[i][c] = lights[i][c];
        // The depth range fitted to the casters, for the most depth resolution: nothing
        // drawn lies nearer than the nearest sphere or beyond the farthest. The near plane
        // cuts along a face's axis, on which a point at distance d may lie as near as
        // d / sqrt 3 (towards the face's corners).
        float nearest = INFINITY, farthest = 0;
        for (int k = 0; k < visible; ++k) {
            const float d = Length(spheres[k].centre - L);
            nearest = std::min(nearest, d - spheres[k].radius);
            farthest = std::max(farthest, d + spheres[k].radius);
        }
        // With nothing to draw (every face then empty) any range does.
        const float nearPlane = visible > 0 ? std::max(0.577f * nearest, 0.01f) : 0.01f;
        const float farPlane = std::max(1.001f * farthest, 2 * nearPlane);
        steps.Light(i, nearPlane, farPlane);

        for (int face = 0; face < 6; ++face) {
            int inside[ObjectCount];
            int insideCount = 0;
            for (int k = 0; k < visible; ++k)
                if (MeetsFace(CubeFaces[face], spheres[k].centre - L, spheres[k].radius, nearPlane,
                              farPlane))
                    inside[insideCount++] = spheres[k].caster;
            if (insideCount == 0 && faceEmpty_[i][face]) {
                ++statistics.facesSkipped;
                continue;
            }
            steps.Face(i, face);
            ++statistics.framebufferChanges;
            faceEmpty_[i][face] = insideCount == 0;
            if (insideCount == 0) {
                ++statistics.facesCleared;
                continue;
            }
            ++statistics.facesDrawn;
            float view[16];
            LookAlong(L, CubeFaces[face].forward, CubeFaces[face].up, view);
            steps.View(view);
            // The casters lie in the buffer in their order, already in the room: the ones
            // next to each other there go in one draw (all of them, often).
            statistics.casterDraws += insideCount;
            for (int k = 0; k < insideCount;) {
                const int first = casters[inside[k]].first;
                int drawn = casters[inside[k]].count;
                int next = k + 1;
                while (next < insideCount && casters[inside[next]].first == first + drawn) {
                    drawn += casters[inside[next]].count;
                    ++next;
                }
                steps.Draw(first, drawn);
                ++statistics.draws;
                k = next;
            }
        }
    }
}

std::string CubePcfKernelText(const std::function<std::string(const std::string&)>& tap) {
    // The offsets along the two axes of the face the pixel falls on.
    std::string s = "    float spacing = texel * major;\n"
                    "    bool xMajor = a.x >= a.y && a.x >= a.z;\n"
                    "    bool zMajor = !xMajor && a.z >= a.y;\n"
                    "    vec3 u = xMajor ? vec3(0.0, spacing, 0.0) : vec3(spacing, 0.0, 0.0);\n"
                    "    vec3 v = zMajor ? vec3(0.0, spacing, 0.0) : vec3(0.0, 0.0, spacing);\n"
                    "    float lit = 0.0;\n";
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            std::string direction = "d";
            if (i != 0) direction += i < 0 ? " - u" : " + u";
            if (j != 0) direction += j < 0 ? " - v" : " + v";
            s += "    lit += " + tap(direction) + ";\n";
        }
    return s + "    return 1.0 - lit / 9.0;\n";
}

std::string CubeShadowSumText(int lights) {
    std::string s;
    for (int i = 0; i < lights; ++i) {
        const std::string k = std::to_string(i);
        s += "    m += Shadowed(shadowMap" + k + ", lightPositions[" + k + "], depthMapping[" + k +
             "]);\n";
    }
    return s;
}
