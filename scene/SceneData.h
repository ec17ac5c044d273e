// What a scene holds that every part of its drawing reads: the loaded contents (the font, the
// camera, the five models, the base textures, the caster drawing), what the context offers,
// the drawable's size and the view flags; and the drawing of the room, the casters and the
// light markers from them. The techniques, the truth and the casters take a SceneData, so
// that none of them depends on the frame (Scene.h) that uses them.
#pragma once

#include <GL/gl.h>

#include "assets/BitmapFont.h"
#include "assets/FaceModel.h"
#include "camera/Camera.h"
#include "scene/gl/GlCapabilities.h"
#include "scene/SceneState.h"

// OpenGL has eight lights; entries of the light table beyond the eighth cast shadows and show
// markers but light nothing.
constexpr int OpenGlLights = 8;

// The tetrahedron, the hexahedron, the octahedron and the icosahedron.
constexpr int PolyhedronCount = 4;

class CasterDrawing;

struct SceneData {
    BitmapFont* font = nullptr;
    Camera* camera = nullptr;
    FaceModel* crossModel = nullptr;
    FaceModel* polyhedronModels[PolyhedronCount] = {};
    GLuint floorTexture = 0;
    GLuint wallTexture = 0;
    GLuint ceilingTexture = 0;
    GLuint earthTexture = 0;
    GLuint lightTexture = 0;
    unsigned char lightingOn = 1;
    unsigned char wireframeOn = 0;
    unsigned char texturePreviewOn = 0;
    int viewWidth = 0;   // the drawable, as the last Resize gave it
    int viewHeight = 0;
    // What the context offers beyond OpenGL 1.1 (GlCapabilities.h), read by Create.
    GlCapabilities gl;
    // How the casters are drawn by the scene's own frames (DrawFrame(), DrawShadowCasters):
    // their vertex arrays, captured by Create once the models have loaded (CasterArrays.h).
    // Owned; null before Create, after Destroy, and in a scene whose files did not load.
    CasterDrawing* casters = nullptr;

    void DrawShadowCasters();  // the scene's casters, with no view
    // The five surfaces with their base textures, lit as lighting is set.
    void DrawRoom();
    // The base texture of a room surface (BackWall ... Ceiling).
    GLuint SurfaceTexture(int surface) const;
    // A marker at each light facing the camera given (the first form: the scene's).
    void DrawLightMarkers();
    void DrawLightMarkers(const Camera& viewer);
};

// One room surface as a textured quad, its texture covering it once: the room's drawing, its
// shadows' multiply and the cube maps' room pass send these same vertices, so that exactly the
// same pixels pass the depth test. Sent as two triangles split along c1 - c3, as Mesa splits
// the quad in the fixed-function pipeline: a quad's split is the driver's to choose and may
// change with the pipeline's state, and where the four lit vertex colours are not in one
// plane the interpolated colour depends on it.
void DrawSurface(const Quad& surface);
