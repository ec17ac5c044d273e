// What the scene draws of its contents: the seven shadow casters at their placements, the
// room with its base textures, and the light markers facing the viewer. Each is a fixed
// sequence of GL calls.
#include <GL/gl.h>

#include "assets/Meshes.h"
#include "scene/CasterDrawing.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"

namespace {

void Vertex(Vec3 p) { glVertex3f(p.x, p.y, p.z); }

}  // namespace

void DrawSurface(const Quad& surface) {
    glBegin(GL_TRIANGLES);
    glNormal3f(surface.normal.x, surface.normal.y, surface.normal.z);
    glTexCoord2f(0, 0);
    Vertex(surface.c0);
    glTexCoord2f(1, 0);
    Vertex(surface.c1);
    glTexCoord2f(0, 1);
    Vertex(surface.c3);
    glTexCoord2f(1, 0);
    Vertex(surface.c1);
    glTexCoord2f(1, 1);
    Vertex(surface.c2);
    glTexCoord2f(0, 1);
    Vertex(surface.c3);
    glEnd();
}

namespace {

// The vertices and layer looks of one caster, without its matrices and binding.
void SendCasterGeometry(const SceneData& scene, const Caster& caster, bool textured) {
    switch (caster.shape) {
    case CasterShape::Sphere:
        DrawSphere(CasterSphere.radius, CasterSphere.hemisphereBands, CasterSphere.longitudeSteps);
        break;
    case CasterShape::Torus:
        DrawTorus(CasterTorus.ringCount, CasterTorus.segmentCount);
        break;
    case CasterShape::Cross:
    case CasterShape::Polyhedron:
        if (const FaceModel* model = CasterModel(scene, caster)) model->Draw(textured);
        break;
    }
}

}  // namespace

// Textured in the camera view; plain silhouettes in the shadow pass, which disables
// texturing first.
void ImmediateCasters::Draw(const SceneData& scene, const ViewVolume*) const {
    PlaceCasters(scene, [&scene](const Caster& caster, bool textured) {
        SendCasterGeometry(scene, caster, textured);
    });
}

// The arrays send exactly what the immediate path sends and spare the generators and the
// per-vertex calls, eleven drawings a frame at two lights.
void SceneData::DrawShadowCasters() { casters->Draw(*this); }

GLuint SceneData::SurfaceTexture(int surface) const {
    switch (surface) {
    case Floor:
        return floorTexture;
    case Ceiling:
        return ceilingTexture;
    default:
        return wallTexture;
    }
}

void SceneData::DrawRoom() {
    bool bound = false;
    GLuint texture = 0;
    for (int surface : {BackWall, LeftWall, RightWall, Floor, Ceiling}) {
        if (!bound || SurfaceTexture(surface) != texture) {
            texture = SurfaceTexture(surface);
            glBindTexture(GL_TEXTURE_2D, texture);
            bound = true;
        }
        DrawSurface(roomSurfaces[surface]);
    }
}

void SceneData::DrawLightMarkers() { DrawLightMarkers(*camera); }

void SceneData::DrawLightMarkers(const Camera& viewer) {
    const Vec3 R = 0.15f * viewer.right;
    const Vec3 U = 0.15f * viewer.up;
    const Vec3 N = -viewer.direction;

    glBindTexture(GL_TEXTURE_2D, lightTexture);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    int i = 0;
    do {
        const Vec3 P = {lightPositions[i][0], lightPositions[i][1], lightPositions[i][2]};
        const Vec3 Q = P - 0.5f * R - 0.5f * U;
        glBegin(GL_QUADS);
        glNormal3f(N.x, N.y, N.z);
        glTexCoord2f(0, 0);
        Vertex(Q);
        glTexCoord2f(1, 0);
        Vertex(Q + R);
        glTexCoord2f(1, 1);
        Vertex(Q + R + U);
        glTexCoord2f(0, 1);
        Vertex(Q + U);
        glEnd();
        ++i;
    } while (i < lightCount && i < MaxLights);
    glDisable(GL_BLEND);
}
