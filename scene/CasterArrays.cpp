/*
 * Captures the casters' meshes once and replays them from client-side arrays. The shape generators
 * write through RecordingSink, and models are copied face by face, into runs of vertices; Join
 * then flattens the runs into the single list that ArrayMesh::Draw sends. The CasterArrays
 * constructor does all the capturing and measures a bounding radius for each caster, which Draw
 * and Bounds later test against a view. Those two only read the arrays, so nothing is captured
 * again per frame.
 */
#include "scene/CasterArrays.h"

#include <algorithm>

#include "assets/FaceModel.h"
#include "assets/MeshGeometry.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/ShadowFrame.h"

namespace {

ArrayVertex MakeVertex(const Vec3& normal, float s, float t, const Vec3& position) {
    return {{normal.x, normal.y, normal.z}, {s, t}, {position.x, position.y, position.z}};
}

// Records the generators' stream, one run per Begin ... End.
struct RecordingSink {
    ArrayMesh& mesh;

    // The primitive belongs to the whole mesh and is overwritten by each run, so the runs of one
    // mesh must all use the same one. The run's start is noted before its vertices arrive.
    void Begin(MeshPrimitive primitive) {
        mesh.primitive = primitive == MeshPrimitive::Quads ? GL_QUADS : GL_TRIANGLE_STRIP;
        mesh.firsts.push_back(static_cast<GLint>(mesh.vertices.size()));
    }
    void Vertex(const Vec3& normal, float s, float t, const Vec3& position) {
        mesh.vertices.push_back(MakeVertex(normal, s, t, position));
    }
    // Needs a Begin before it, whose start it subtracts: a run begun at 10 vertices and ended at
    // 24 counts 14.
    void End() {
        mesh.counts.push_back(static_cast<GLsizei>(mesh.vertices.size()) - mesh.firsts.back());
    }
};

}  // namespace

ArrayMesh CaptureSphere() {
    ArrayMesh sphere;
    RecordingSink sink{sphere};
    EmitSphere(CasterSphere.radius, CasterSphere.hemisphereBands, CasterSphere.longitudeSteps,
               sink);
    // Must follow the generator, since Draw sends only the joined list and would draw nothing
    // without it.
    sphere.Join();
    return sphere;
}

ArrayMesh CaptureTorus() {
    ArrayMesh torus;
    RecordingSink sink{torus};
    EmitTorus(CasterTorus.ringCount, CasterTorus.segmentCount, sink);
    torus.Join();
    return torus;
}

ArrayModel CaptureModel(const FaceModel* model) {
    ArrayModel captured;
    if (model == nullptr) return captured;
    for (const ModelLayer& layer : model->layers) {
        if (layer.faceCount == 0) continue;
        ArrayLayer& out = captured.layers.emplace_back();
        // A pointer into the model's own layers, read again at each draw, so those layers must
        // neither move nor be freed while the capture is in use.
        out.source = &layer;
        for (const Quad& f : layer.faces) {
            // Each face is a strip of its own, in the mesh's default primitive. Join turns c1, c0,
            // c2, c3 into the triangles c1 c0 c2 and c2 c0 c3, six vertices for four.
            out.faces.firsts.push_back(static_cast<GLint>(out.faces.vertices.size()));
            out.faces.counts.push_back(4);
            out.faces.vertices.push_back(MakeVertex(f.normal, 1, 0, f.c1));
            out.faces.vertices.push_back(MakeVertex(f.normal, 0, 0, f.c0));
            out.faces.vertices.push_back(MakeVertex(f.normal, 1, 1, f.c2));
            out.faces.vertices.push_back(MakeVertex(f.normal, 0, 1, f.c3));
        }
        out.faces.Join();
    }
    return captured;
}

namespace {

// Passing the previous result as largest carries the maximum across the layers of a model.
float LargestDistance(const ArrayMesh& mesh, float largest = 0) {
    for (const ArrayVertex& v : mesh.vertices)
        largest = std::max(largest, Length({v.position[0], v.position[1], v.position[2]}));
    return largest;
}

}  // namespace

// A strip's triangle k takes vertices k, k + 1, k + 2, the odd ones as k + 1, k, k + 2 (so
// that all keep the strip's facing); a quad run's vertices past its last whole quad draw
// nothing.
void ArrayMesh::Join() {
    // Cleared first, so that joining again rebuilds the list instead of appending to it.
    joined.clear();
    joinedPrimitive = primitive == GL_QUADS ? GL_QUADS : GL_TRIANGLES;
    // Runs are expanded one by one, so no triangle spans the end of one strip and the start of the
    // next.
    for (std::size_t run = 0; run < firsts.size(); ++run) {
        const ArrayVertex* v = vertices.data() + firsts[run];
        const GLsizei count = counts[run];
        if (primitive == GL_QUADS) {
            // The integer division drops an incomplete quad: a count of 10 copies 8 vertices.
            joined.insert(joined.end(), v, v + count / 4 * 4);
            continue;
        }
        // A strip of n vertices gives n - 2 triangles, so 14 vertices become 36; fewer than 3 give
        // none.
        for (GLsizei k = 0; k + 2 < count; ++k) {
            const bool odd = k % 2 == 1;
            joined.push_back(v[odd ? k + 1 : k]);
            joined.push_back(v[odd ? k : k + 1]);
            joined.push_back(v[k + 2]);
        }
    }
}

void ArrayMesh::Draw() const {
    // front() below needs at least one vertex. The caller must already have enabled the three
    // client arrays, as CasterArrays::Draw does.
    if (joined.empty()) return;
    constexpr GLsizei stride = sizeof(ArrayVertex);
    glNormalPointer(GL_FLOAT, stride, joined.front().normal);
    glTexCoordPointer(2, GL_FLOAT, stride, joined.front().texCoord);
    glVertexPointer(3, GL_FLOAT, stride, joined.front().position);
    glDrawArrays(joinedPrimitive, 0, static_cast<GLsizei>(joined.size()));
}

void ArrayModel::Draw(bool textured) const {
    for (const ArrayLayer& layer : layers) {
        ApplyLayerLook(*layer.source, textured);
        layer.faces.Draw();
    }
    // Leaves texturing on after a textured draw, whatever the last layer's look did to it.
    if (textured) glEnable(GL_TEXTURE_2D);
}

CasterArrays::CasterArrays(const SceneData& scene)
    : sphere_(CaptureSphere()), torus_(CaptureTorus()) {
    cross_ = CaptureModel(scene.crossModel);
    for (int i = 0; i < PolyhedronCount; ++i)
        polyhedra_[i] = CaptureModel(scene.polyhedronModels[i]);
    for (int i = 0; i < CasterCount; ++i) {
        const Caster& caster = CasterLayout[i];
        // Stays 0 for a model without layers.
        float radius = 0;
        switch (caster.shape) {
        case CasterShape::Sphere: radius = LargestDistance(sphere_); break;
        case CasterShape::Torus: radius = LargestDistance(torus_); break;
        case CasterShape::Cross:
        case CasterShape::Polyhedron:
            for (const ArrayLayer& layer : Model(caster).layers)
                radius = LargestDistance(layer.faces, radius);
            break;
        }
        // The meshes are captured unscaled, so a reach of 2 at scale 0.5 gives a radius of 1.
        radii_[i] = radius * caster.scale;
    }
}

// Only for crosses and polyhedra: any shape but the cross is looked up by its polyhedron index.
const ArrayModel& CasterArrays::Model(const Caster& caster) const {
    return caster.shape == CasterShape::Cross ? cross_ : polyhedra_[caster.polyhedron];
}

void CasterArrays::Draw(const SceneData& scene, const ViewVolume* view) const {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    PlaceCasters(scene, [this, view](const Caster& caster, bool textured) {
        if (view != nullptr) {
            const ObjectPlacement& o = objectPlacements[caster.object];
            // The index comes from the caster's address, so PlaceCasters must pass the element of
            // CasterLayout itself, not a copy. Returning here skips only this caster's mesh.
            if (!view->MayContain({o.x, o.y, o.z}, radii_[&caster - CasterLayout])) return;
        }
        switch (caster.shape) {
        case CasterShape::Sphere: sphere_.Draw(); break;
        case CasterShape::Torus: torus_.Draw(); break;
        case CasterShape::Cross:
        case CasterShape::Polyhedron: Model(caster).Draw(textured); break;
        }
    });
    // Switched off again so that later array draws do not read through these pointers.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

bool CasterArrays::Bounds(const ViewVolume& view, DrawnCasters& drawn) const {
    drawn.count = 0;
    for (int i = 0; i < CasterCount; ++i) {
        const ObjectPlacement& o = objectPlacements[CasterLayout[i].object];
        const Vec3 centre = {o.x, o.y, o.z};
        // The same centre and radius that Draw tests, so both keep the same casters for a view;
        // visibility is asked here because this loop does not go through PlaceCasters.
        if (IsVisible(o) && view.MayContain(centre, radii_[i]))
            drawn.spheres[drawn.count++] = {centre, radii_[i]};
    }
    return true;
}

// Counts the vertices as captured, not as joined: a model face counts 4 here though Draw sends 6.
std::size_t CasterArrays::VertexCount() const {
    std::size_t count = sphere_.vertices.size() + torus_.vertices.size();
    for (const ArrayLayer& layer : cross_.layers) count += layer.faces.vertices.size();
    for (const ArrayModel& model : polyhedra_)
        for (const ArrayLayer& layer : model.layers) count += layer.faces.vertices.size();
    return count;
}

