/*
 * Flattens the casters into one list of separate triangles and transforms them on the CPU. Capture
 * has to run first: it fills the model positions, records which vertices belong to each layout
 * entry and sizes the room buffer to match. PlaceInRoom then reads the current placements and spin
 * angles and writes through the same ranges, so a vertex has the same index in both buffers.
 */
#include "scene/PlacedCasters.h"

#include <algorithm>
#include <cmath>

#include "scene/CasterArrays.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/ShadowFrame.h"

namespace {

// The vertices of a captured mesh as separate triangles, positions only.
void AppendTriangles(const ArrayMesh& mesh, std::vector<float>& out) {
    auto put = [&out, &mesh](int i) {
        const float* p = mesh.vertices[static_cast<std::size_t>(i)].position;
        out.insert(out.end(), p, p + 3);
    };
    for (std::size_t run = 0; run < mesh.firsts.size(); ++run) {
        const int first = mesh.firsts[run], count = mesh.counts[run];
        if (mesh.primitive == GL_QUADS) {
            // Vertices 0 to 3 become triangles 0 1 2 and 0 2 3; an incomplete quad at the end of a
            // run is dropped.
            for (int q = first; q + 3 < first + count; q += 4) {
                put(q), put(q + 1), put(q + 2);
                put(q), put(q + 2), put(q + 3);
            }
        } else {  // a strip: every other triangle turned back, as GL turns it, so that all
                  // keep the strip's winding
            for (int t = first; t + 2 < first + count; ++t) {
                // Parity counts from the start of the run, not from vertex 0, so a run starting at
                // an odd index keeps its winding. Vertices 0 to 3 give 0 1 2, then 2 1 3.
                if ((t - first) % 2 == 0)
                    put(t), put(t + 1), put(t + 2);
                else
                    put(t + 1), put(t), put(t + 2);
            }
        }
    }
}

// The starting value lets a caller carry the maximum from one layer to the next.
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
                // Row and column sit at 4 * column + row, and the product applies b to a point
                // first.
                for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * b.m[4 * c + k];
                r.m[4 * c + row] = sum;
            }
        return r;
    }
};

// The caster's placement as ApplyCasterPlacement issues it: moved, spun (about x for those
// that spin so, then about y), scaled.
Matrix CasterMatrix(const Caster& caster, const ObjectPlacement& o) {
    // Each step multiplies on the right, so a vertex is scaled first, then spun about y, then
    // about x, and moved last. Another order would swing the caster around the room's origin or
    // scale its offset.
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
    // At 90 degrees, c is 0 and s is 1, so the point (1, 0, 0) goes to (0, 0, -1).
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

void PlacedCasters::Capture(const SceneData& scene) {
    std::vector<float> positions;
    const ArrayMesh sphere = CaptureSphere();
    const ArrayMesh torus = CaptureTorus();
    // Slot 0 holds the cross, slots 1 to 4 the polyhedra in the scene's order.
    ArrayModel models[5];
    models[0] = CaptureModel(scene.crossModel);
    for (int i = 0; i < 4; ++i) models[1 + i] = CaptureModel(scene.polyhedronModels[i]);
    for (int i = 0; i < ObjectCount; ++i) {
        const Caster& caster = CasterLayout[i];
        Range& range = ranges_[i];
        // Counted in vertices of three floats, so 30 floats already stored make the next range
        // start at 10.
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
        // The positions stay unscaled, but the radius is wanted in room units; spinning about the
        // caster's own origin does not change it.
        range.radius = radius * caster.scale;
    }
    modelPositions_ = std::move(positions);
    // Casters not yet placed are all zeros here, which makes their triangles degenerate.
    roomPositions_.assign(modelPositions_.size(), 0.0f);
}

void PlacedCasters::PlaceInRoom() {
    for (int i = 0; i < ObjectCount; ++i) {
        const Caster& caster = CasterLayout[i];
        const ObjectPlacement& o = objectPlacements[caster.object];
        // A hidden caster's range keeps stale positions, so whoever draws the buffer must check
        // visibility too.
        if (!IsVisible(o)) continue;
        const Matrix m = CasterMatrix(caster, o);
        const std::size_t first = static_cast<std::size_t>(ranges_[i].first) * 3;
        const std::size_t end = first + static_cast<std::size_t>(ranges_[i].count) * 3;
        for (std::size_t v = first; v < end; v += 3) {
            const float x = modelPositions_[v], y = modelPositions_[v + 1],
                        z = modelPositions_[v + 2];
            // The fourth coordinate is taken as 1 and the matrix's bottom row stays 0 0 0 1, so
            // three rows are enough and no divide is needed.
            for (int row = 0; row < 3; ++row)
                roomPositions_[v + row] = m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z +
                                          m.m[12 + row];
        }
    }
}
