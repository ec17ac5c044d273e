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

// The vertices of a captured mesh as separate triangles, positions only.
void AppendTriangles(const ArrayMesh& mesh, std::vector<float>& out) {
    auto put = [&out, &mesh](int i) {
        const float* p = mesh.vertices[static_cast<std::size_t>(i)].position;
        out.insert(out.end(), p, p + 3);
    };
    for (std::size_t run = 0; run < mesh.firsts.size(); ++run) {
        const int first = mesh.firsts[run], count = mesh.counts[run];
        if (mesh.primitive == GL_QUADS) {
            for (int q = first; q + 3 < first + count; q += 4) {
                put(q), put(q + 1), put(q + 2);
                put(q), put(q + 2), put(q + 3);
            }
        } else {  // a strip: every other triangle turned back, as GL turns it, so that all
                  // keep the strip's winding
            for (int t = first; t + 2 < first + count; ++t) {
                if ((t - first) % 2 == 0)
                    put(t), put(t + 1), put(t + 2);
                else
                    put(t + 1), put(t), put(t + 2);
            }
        }
    }
}

float LargestDistance(const ArrayMesh& mesh, float largest) {
    for (const ArrayVertex& v : mesh.vertices)
        largest = std::max(largest, Length({v.position[0], v.position[1], v.position[2]}));
    return largest;
}

// A 4 x 4 matrix, column by column, as GL keeps it.
struct Matrix {
    float m[16];

    static Matrix Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
    Matrix operator*(const Matrix& b) const {
        Matrix r{};
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * b.m[4 * c + k];
                r.m[4 * c + row] = sum;
            }
        return r;
    }
};

// The caster's placement as ApplyCasterPlacement issues it: moved, spun (about x for those
// that spin so, then about y), scaled.
Matrix CasterMatrix(const Caster& caster, const ObjectPlacement& o) {
    Matrix m = Matrix::Identity();
    Matrix t = Matrix::Identity();
    t.m[12] = o.x, t.m[13] = o.y, t.m[14] = o.z;
    m = m * t;
    const float degrees = 3.14159265358979323846f / 180;
    if (caster.spinsAboutX) {
        const float c = std::cos(spinAngleX * degrees), s = std::sin(spinAngleX * degrees);
        Matrix r = Matrix::Identity();
        r.m[5] = c, r.m[6] = s, r.m[9] = -s, r.m[10] = c;
        m = m * r;
    }
    const float c = std::cos(spinAngleY * degrees), s = std::sin(spinAngleY * degrees);
    Matrix r = Matrix::Identity();
    r.m[0] = c, r.m[2] = -s, r.m[8] = s, r.m[10] = c;
    m = m * r;
    if (caster.scale != 1) {
        Matrix k = Matrix::Identity();
        k.m[0] = k.m[5] = k.m[10] = caster.scale;
        m = m * k;
    }
    return m;
}

}  // namespace

void CubeMapCasters::Capture(const SceneData& scene) {
    std::vector<float> positions;
    const ArrayMesh sphere = CaptureSphere();
    const ArrayMesh torus = CaptureTorus();
    ArrayModel models[5];
    models[0] = CaptureModel(scene.crossModel);
    for (int i = 0; i < 4; ++i) models[1 + i] = CaptureModel(scene.polyhedronModels[i]);
    for (int i = 0; i < ObjectCount; ++i) {
        const Caster& caster = CasterLayout[i];
        Range& range = ranges_[i];
        range.first = static_cast<int>(positions.size() / 3);
        float radius = 0;
        switch (caster.shape) {
        case CasterShape::Sphere:
            AppendTriangles(sphere, positions);
            radius = LargestDistance(sphere, 0);
            break;
        case CasterShape::Torus:
            AppendTriangles(torus, positions);
            radius = LargestDistance(torus, 0);
            break;
        case CasterShape::Cross:
        case CasterShape::Polyhedron: {
            const ArrayModel& model =
                models[caster.shape == CasterShape::Cross ? 0 : 1 + caster.polyhedron];
            for (const ArrayLayer& layer : model.layers) {
                AppendTriangles(layer.faces, positions);
                radius = LargestDistance(layer.faces, radius);
            }
            break;
        }
        }
        range.count = static_cast<int>(positions.size() / 3) - range.first;
        range.radius = radius * caster.scale;
    }
    modelPositions_ = std::move(positions);
    roomPositions_.assign(modelPositions_.size(), 0.0f);
}

void CubeMapCasters::PlaceInRoom() {
    for (int i = 0; i < ObjectCount; ++i) {
        const Caster& caster = CasterLayout[i];
        const ObjectPlacement& o = objectPlacements[caster.object];
        if (!IsVisible(o)) continue;
        const Matrix m = CasterMatrix(caster, o);
        const std::size_t first = static_cast<std::size_t>(ranges_[i].first) * 3;
        const std::size_t end = first + static_cast<std::size_t>(ranges_[i].count) * 3;
        for (std::size_t v = first; v < end; v += 3) {
            const float x = modelPositions_[v], y = modelPositions_[v + 1],
                        z = modelPositions_[v + 2];
            for (int row = 0; row < 3; ++row)
                roomPositions_[v + row] = m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z +
                                          m.m[12 + row];
        }
    }
}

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

void CubeMapPasses::Render(const CubeMapCasters& casters, const float (*lights)[4], int count,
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
