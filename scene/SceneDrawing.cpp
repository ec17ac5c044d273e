// What the scene draws: the seven shadow casters at their placements, the room with its base
// textures, the shadow textures multiplied onto the room, the light markers facing the
// viewer, and the flat preview of the shadow textures. Each is a fixed sequence of GL calls.
#include <GL/gl.h>

#include "assets/Meshes.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"

namespace {

bool IsVisible(const ObjectPlacement& object) { return object.visible > 0.1f; }

// Every object but the sphere: placed, then turned about x, then about y.
void PlaceAndSpin(const ObjectPlacement& object) {
    glTranslatef(object.x, object.y, object.z);
    glRotatef(spinAngleX, 1, 0, 0);
    glRotatef(spinAngleY, 0, 1, 0);
}

// A scale of 1 (the cross) issues no glScalef at all.
void DrawModelAt(const ObjectPlacement& object, const FaceModel* model, float scale,
                 bool textured) {
    glPushMatrix();
    PlaceAndSpin(object);
    if (scale != 1) glScalef(scale, scale, scale);
    if (IsVisible(object) && model != nullptr) model->Draw(textured);
    glPopMatrix();
}

void Vertex(Vec3 p) { glVertex3f(p.x, p.y, p.z); }

void DrawSurface(const Quad& surface) {
    glBegin(GL_QUADS);
    glNormal3f(surface.normal.x, surface.normal.y, surface.normal.z);
    glTexCoord2f(0, 0);
    Vertex(surface.c0);
    glTexCoord2f(1, 0);
    Vertex(surface.c1);
    glTexCoord2f(1, 1);
    Vertex(surface.c2);
    glTexCoord2f(0, 1);
    Vertex(surface.c3);
    glEnd();
}

enum Surface { BackWall = 0, RightWall = 1, LeftWall = 2, Floor = 3, Ceiling = 4 };

}  // namespace

// Textured in the camera view; plain silhouettes in the shadow pass, which disables
// texturing first. The matrices and bindings are issued for hidden objects too.
void Scene::DrawShadowCasters() {
    GLboolean textured = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_2D, &textured);

    const ObjectPlacement& sphere = objectPlacements[0];
    glPushMatrix();
    glTranslatef(sphere.x, sphere.y, sphere.z);
    glRotatef(spinAngleY, 0, 1, 0);
    glBindTexture(GL_TEXTURE_2D, earthTexture);
    if (IsVisible(sphere)) DrawSphere(0.4f, 5, 10);
    glPopMatrix();

    for (int i = 2; i <= 5; ++i)
        DrawModelAt(objectPlacements[i], polyhedronModels[i - 2], 0.3f, textured != GL_FALSE);
    DrawModelAt(objectPlacements[1], crossModel, 1, textured != GL_FALSE);

    const ObjectPlacement& torus = objectPlacements[6];
    glPushMatrix();
    PlaceAndSpin(torus);
    glScalef(0.15f, 0.15f, 0.15f);
    glBindTexture(GL_TEXTURE_2D, ceilingTexture);
    if (IsVisible(torus)) DrawTorus(10, 20);
    glPopMatrix();
}

void Scene::DrawRoom() {
    glBindTexture(GL_TEXTURE_2D, wallTexture);
    DrawSurface(roomSurfaces[BackWall]);
    DrawSurface(roomSurfaces[LeftWall]);
    DrawSurface(roomSurfaces[RightWall]);
    glBindTexture(GL_TEXTURE_2D, floorTexture);
    DrawSurface(roomSurfaces[Floor]);
    glBindTexture(GL_TEXTURE_2D, ceilingTexture);
    DrawSurface(roomSurfaces[Ceiling]);
}

// The same vertices again, so exactly the visible room pixels pass GL_LEQUAL and are
// multiplied by their shadow texel. The shadow textures are numbered back, left, right,
// floor, ceiling; the surfaces back, right, left, floor, ceiling.
void Scene::DrawRoomShadows() {
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
    const struct {
        Surface surface;
        int shadow;
    } order[] = {{BackWall, 0}, {LeftWall, 1}, {RightWall, 2}, {Floor, 3}, {Ceiling, 4}};
    for (const auto& entry : order) {
        glBindTexture(GL_TEXTURE_2D, shadowTextures[entry.shadow]);
        DrawSurface(roomSurfaces[entry.surface]);
    }
}

// A square of 0.15 units centred on each light, parallel to the view plane. At least one
// marker is drawn: with no lights, the one at entry 0.
void Scene::DrawLightMarkers() {
    const Vec3 R = 0.15f * camera->right;
    const Vec3 U = 0.15f * camera->up;
    const Vec3 N = -camera->direction;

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

// The shadow textures as an unfolded box: back wall in the middle, the others on its sides.
void Scene::DrawTexturePreview() {
    const struct {
        int x, y;
    } places[5] = {{200, 200}, {50, 200}, {350, 200}, {200, 50}, {200, 350}};
    for (int i = 0; i < 5; ++i) {
        glBindTexture(GL_TEXTURE_2D, shadowTextures[i]);
        glLoadIdentity();
        glTranslatef(static_cast<GLfloat>(places[i].x), static_cast<GLfloat>(places[i].y), 0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(0, 0);
        glTexCoord2f(1, 0);
        glVertex2i(150, 0);
        glTexCoord2f(1, 1);
        glVertex2i(150, 150);
        glTexCoord2f(0, 1);
        glVertex2i(0, 150);
        glEnd();
    }
}
