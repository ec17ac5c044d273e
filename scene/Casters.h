// The layout of the seven shadow casters: which entry of objectPlacements each one is, its
// shape, how it turns and is scaled, and which texture it binds, in the order they are drawn.
// PlaceCasters walks the layout and issues the matrix and texture calls; the caller sends the
// geometry of each visible caster: in immediate mode (ImmediateCasters) or from vertex arrays
// captured once from the same generators and models (CasterArrays), the two drawings behind
// CasterDrawing (scene/CasterDrawing.h).
#pragma once

#include <GL/gl.h>

#include "assets/FaceModel.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"

enum class CasterShape { Sphere, Cross, Polyhedron, Torus };

// The arguments of DrawSphere and EmitSphere, and of DrawTorus and EmitTorus.
struct SphereMesh {
    float radius;
    int hemisphereBands;
    int longitudeSteps;
};
struct TorusMesh {
    int ringCount;
    int segmentCount;
};

constexpr SphereMesh CasterSphere = {0.4f, 5, 10};
constexpr TorusMesh CasterTorus = {10, 20};

// Every object is a caster: the layout has one entry for each.
constexpr int CasterCount = ObjectCount;

struct Caster {
    int object;  // index into objectPlacements
    CasterShape shape;
    int polyhedron;          // index into SceneData::polyhedronModels, for a polyhedron
    bool spinsAboutX;        // turned by spinAngleX before spinAngleY; the sphere is not
    float scale;             // 1 issues no glScalef at all
    GLuint SceneData::*texture;  // bound before the geometry, or none: the models bind their own
};

// Objects 0, 2, 3, 4, 5, 1, 6: the sphere, the four polyhedra, the cross, the torus.
constexpr Caster CasterLayout[CasterCount] = {
    {0, CasterShape::Sphere, 0, false, 1, &SceneData::earthTexture},
    {2, CasterShape::Polyhedron, 0, true, 0.3f, nullptr},
    {3, CasterShape::Polyhedron, 1, true, 0.3f, nullptr},
    {4, CasterShape::Polyhedron, 2, true, 0.3f, nullptr},
    {5, CasterShape::Polyhedron, 3, true, 0.3f, nullptr},
    {1, CasterShape::Cross, 0, true, 1, nullptr},
    {6, CasterShape::Torus, 0, true, 0.15f, &SceneData::ceilingTexture},
};

// The scene's model for a cross or polyhedron caster; null for the sphere and the torus.
inline const FaceModel* CasterModel(const SceneData& scene, const Caster& caster) {
    switch (caster.shape) {
    case CasterShape::Cross: return scene.crossModel;
    case CasterShape::Polyhedron: return scene.polyhedronModels[caster.polyhedron];
    default: return nullptr;
    }
}

inline bool IsVisible(const ObjectPlacement& object) { return object.visible > 0.1f; }

// Each caster between glPushMatrix and glPopMatrix: placed, turned, scaled, its texture bound,
// and then, only while it is visible, drawGeometry(caster, textured). The matrices and the
// binding are issued for hidden casters too. textured says whether GL_TEXTURE_2D was on when
// the walk began (on in the camera view, off in the shadow pass); the models choose their
// layers' state from it. Leaves the modelview matrix as it found it.
// The caster's matrix onto the current one: placed, spun (about x for those that spin so,
// then about y) and scaled.
inline void ApplyCasterPlacement(const Caster& caster, const ObjectPlacement& object) {
    glTranslatef(object.x, object.y, object.z);
    if (caster.spinsAboutX) glRotatef(spinAngleX, 1, 0, 0);
    glRotatef(spinAngleY, 0, 1, 0);
    if (caster.scale != 1) glScalef(caster.scale, caster.scale, caster.scale);
}

template <typename DrawGeometry>
void PlaceCasters(const SceneData& scene, DrawGeometry&& drawGeometry) {
    GLboolean textured = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_2D, &textured);
    for (const Caster& caster : CasterLayout) {
        const ObjectPlacement& object = objectPlacements[caster.object];
        glPushMatrix();
        ApplyCasterPlacement(caster, object);
        if (caster.texture != nullptr) glBindTexture(GL_TEXTURE_2D, scene.*caster.texture);
        if (IsVisible(object)) drawGeometry(caster, textured != GL_FALSE);
        glPopMatrix();
    }
}
