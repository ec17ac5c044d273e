// The way most renderers shadow many point lights, for comparison with the program's shadow
// textures: one cube shadow map per light (six 90-degree depth renders of the casters, each
// texel holding the distance from the light to the nearest caster), then one lit pass over
// the room and the casters from the scene's camera, in which every pixel looks up each light's
// cube map with 3 x 3 percentage-closer filtering and is darkened by the fraction it finds in
// shadow. The darkness follows the program: each of n lights multiplies a pixel it leaves in
// shadow by 0.2^(1/n).
//
// Needs shaders (GLSL 1.20), framebuffer objects and float colour textures, which the
// program itself never uses: it stays OpenGL 1.1. The entry points come from the context's
// table (GlCapabilities.h), read when the peer is made.
// Only the casters go into the maps: with the lights in front of the open side, no room
// surface stands between a light and another surface. The casters receive shadows too (each
// other's and their own), except on the side a light does not face, which that light leaves
// to its own shading.
//
// Owns its shaders, cube maps, framebuffers and its copy of the casters' geometry for the
// lit pass; the textures it binds there belong to the scene and its models.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "scene/CasterArrays.h"
#include "scene/SceneState.h"

struct Scene;
struct ModelLayer;

namespace bench {

class CubeMapPeer {
public:
    CubeMapPeer() = default;
    ~CubeMapPeer() { Destroy(); }
    CubeMapPeer(const CubeMapPeer&) = delete;
    CubeMapPeer& operator=(const CubeMapPeer&) = delete;

    // With the GL context current. False, with a reason on standard error, when the context
    // lacks what the technique needs (shaders, FBOs, cube maps).
    bool Create(int mapSize);  // makes MaxLights cube maps of mapSize^2 per face
    void Destroy();
    // One whole frame into the back buffer, not swapped: the room and the seven casters as
    // the scene draws them (visibility, placement, spin angles from scene/SceneState.h; the
    // caster geometry may come from CasterArrays), seen from the scene's camera, lit by
    // the first lightCount lights of lightPositions, each light's shadow from its cube map with
    // 3x3 PCF. The same shadow darkness model as the program where practical: each of n lights
    // multiplies a shadowed pixel by 0.2^(1/n).
    //
    // The controls are not read and nothing is drawn over the picture (no statistics); the
    // light markers are drawn as the program draws them. Leaves the fixed-function pipeline
    // current, the default framebuffer bound and texture unit 0 active.
    void DrawFrame(Scene& scene, const CasterArrays& casters);

private:
    // The lit pass's program for a number of lights: the cube map samplers are separate
    // uniforms, so the shader text is made for each count.
    struct LitProgram {
        GLuint program = 0;
        GLint eyeToWorld = -1;
        GLint lightingCount = -1;
        GLint textured = -1;
        GLint darkening = -1;
        GLint lightPositions = -1;
    };
    void RenderCubeMaps(const Scene& scene, const CasterArrays& casters, int lights);
    void DrawLitPass(Scene& scene, int lights);
    void DrawLitCasters(const Scene& scene, GLint texturedLocation);
    void CaptureLitGeometry(const Scene& scene);

    int mapSize_ = 0;
    GLuint cubeMaps_[MaxLights] = {};
    GLuint framebuffers_[MaxLights * 6] = {};
    GLuint depthBuffer_ = 0;
    GLuint depthProgram_ = 0;
    GLint depthRange_ = -1;
    LitProgram litPrograms_[MaxLights + 1];

    // The lit pass's geometry: the same vertices as the scene's casters, captured from the
    // generators and the models on the first frame of a scene.
    const Scene* capturedScene_ = nullptr;
    ArrayMesh sphere_;
    ArrayMesh torus_;
    ArrayModel models_[1 + PolyhedronCount];  // the cross, then the polyhedra
};

}  // namespace bench
