// How a frame draws the seven casters: twice per light in each of the five shadow passes, for
// what that light sees of the surface, and once in the camera view. One interface, handed to
// the frame (Scene::DrawFrame) and the passes; two ways behind it:
//   - ImmediateCasters: the generators and FaceModel::Draw, in immediate mode, every visible
//     caster whatever the view;
//   - CasterArrays (scene/CasterArrays.h): the same vertices captured once into vertex
//     arrays, and casters wholly outside the view left out.
// The scene owns the drawing its frames use (Scene::casters, the arrays once they are
// captured); the benchmark and the tests hand in their own.
#pragma once

#include "math/Vec3.h"
#include "scene/Casters.h"
#include "scene/ShadowFrame.h"

struct SceneData;

struct BoundingSphere {
    Vec3 centre;
    float radius;
};

// The bounding spheres of the casters that one drawing sends for one view.
struct DrawnCasters {
    BoundingSphere spheres[CasterCount];
    int count = 0;
};

class CasterDrawing {
public:
    virtual ~CasterDrawing() = default;

    // The seven casters as PlaceCasters walks them: placed, turned, scaled, their textures
    // bound, and the geometry of each visible one. With a view (a shadow pass's light looking
    // at its surface), a drawing may leave out the geometry of a caster whose bounding sphere
    // lies wholly outside it, which would leave no fragment there.
    virtual void Draw(const SceneData& scene, const ViewVolume* view = nullptr) const = 0;

    // The bounding spheres of every caster whose geometry Draw(scene, &view) sends, the only
    // pixels the pass needs to darken; false, with drawn left empty, when the drawing knows
    // no bounds: it sends every visible caster, and any pixel may be covered.
    virtual bool Bounds(const ViewVolume& view, DrawnCasters& drawn) const = 0;
};

// The immediate-mode casters, as first built: no captures, no bounds.
class ImmediateCasters final : public CasterDrawing {
public:
    void Draw(const SceneData& scene, const ViewVolume* view = nullptr) const override;
    bool Bounds(const ViewVolume&, DrawnCasters&) const override { return false; }
};

// Another drawing's casters with nothing left out: every visible caster whatever the view and
// no bounds, so that a pass darkens its whole square. The plainest pass, the reference that
// the culled passes are checked against.
class UnculledCasters final : public CasterDrawing {
public:
    explicit UnculledCasters(const CasterDrawing& casters) : casters_(casters) {}
    void Draw(const SceneData& scene, const ViewVolume* = nullptr) const override {
        casters_.Draw(scene);
    }
    bool Bounds(const ViewVolume&, DrawnCasters&) const override { return false; }

private:
    const CasterDrawing& casters_;
};
