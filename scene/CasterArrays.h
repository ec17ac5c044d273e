// The casters as the scene draws them every frame: the exact vertices that DrawSphere,
// DrawTorus and FaceModel::Draw send, captured once per scene into client-side vertex arrays
// and replayed with glDrawArrays (OpenGL 1.1), one call per mesh or model layer: the
// original's runs joined into one, as the same triangles in the same vertex order. Unlike a
// display list, which the driver may reorganise, the arrays reach the rasteriser as the
// immediate-mode calls do, so the pictures are the same to the byte. Draw() walks the caster layout (PlaceCasters,
// scene/Casters.h), so the matrices, bindings and visibility are the scene's own. The scene's
// frames draw their casters this way once the models have loaded (Scene::casters); as a
// CasterDrawing the arrays also know each caster's bounding sphere, so a shadow pass skips the
// casters its light cannot see on the surface and darkens only where the others reach.
//
// Owns its arrays; the textures it binds belong to the scene and its models, which must
// outlive it.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "scene/CasterDrawing.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/ShadowFrame.h"

struct ModelLayer;
class FaceModel;

// Interleaved as the immediate-mode calls send them: normal, texture coordinate, position.
struct ArrayVertex {
    float normal[3];
    float texCoord[2];
    float position[3];
};

// One primitive type, captured as the original's runs (one per glBegin ... glEnd). Draw sends
// them all in one call: the quads one after another, the strips as the triangles GL makes of
// them, each with its vertices in the order GL takes them, so the rasteriser gets the same
// triangles as from the runs (and as from immediate mode).
struct ArrayMesh {
    GLenum primitive = GL_TRIANGLE_STRIP;
    std::vector<ArrayVertex> vertices;
    std::vector<GLint> firsts;    // one entry per glBegin ... glEnd of the original
    std::vector<GLsizei> counts;
    // The runs joined (Join), what Draw sends.
    GLenum joinedPrimitive = GL_TRIANGLES;
    std::vector<ArrayVertex> joined;

    void Join();
    void Draw() const;
};

// A model layer's faces, drawn with the look FaceModel::Draw gives that layer.
struct ArrayLayer {
    const ModelLayer* source = nullptr;  // owned by the scene's model
    ArrayMesh faces;
};

struct ArrayModel {
    std::vector<ArrayLayer> layers;  // only the layers that have faces, in slot order
    void Draw(bool textured) const;
};

// The captures themselves, for whoever else draws the same casters (the cube-map peer of the
// benchmark): the layout's sphere and torus, and a model's layers with faces, each face the
// strip c1, c0, c2, c3 carrying the whole texture, as FaceModel::Draw sends it.
ArrayMesh CaptureSphere();
ArrayMesh CaptureTorus();
ArrayModel CaptureModel(const FaceModel* model);  // no layers for a missing model

class CasterArrays final : public CasterDrawing {
public:
    // Captures the sphere and torus with the layout's parameters and the scene's five models.
    explicit CasterArrays(const SceneData& scene);

    // The seven objects, placed, bound and shown as the immediate path does it. With a view,
    // a caster whose bounding sphere lies wholly outside it is skipped (its matrices and
    // binding are still issued).
    void Draw(const SceneData& scene, const ViewVolume* view = nullptr) const override;
    // The bounding sphere (centre, radius) of every visible caster that Draw sends with this
    // view, in the layout's order; always true.
    bool Bounds(const ViewVolume& view, DrawnCasters& drawn) const override;

    std::size_t VertexCount() const;

private:
    const ArrayModel& Model(const Caster& caster) const;

    ArrayMesh sphere_;
    ArrayMesh torus_;
    // Each caster's bounding radius about its placement: the largest distance of a vertex
    // from the mesh's origin, times the caster's scale.
    float radii_[CasterCount] = {};
    ArrayModel cross_;
    ArrayModel polyhedra_[PolyhedronCount];
};
