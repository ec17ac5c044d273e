// Cube shadow maps, the way most renderers shadow many point lights, as a technique beside the
// room's shadow textures: each light renders the casters' depth into the six faces of a cube
// map, and the camera view then draws the room in one lit pass over the five surfaces, each
// pixel darkened by what the n lights' maps say of it. A pixel that m of the n lights leave in
// shadow keeps 0.2^(m/n), exactly the shadow textures' levels, so the two pictures differ
// only near the shadows' edges, where each technique's resolution shows. The casters are not
// shadowed, as in the camera view of the textures technique.
//
// Tuned as a competitor would: a caster goes into a cube face only when its bounding sphere
// meets that face's frustum; a face with nothing in it is not drawn (and not cleared again
// while it stays empty); each light's depth range is fitted to the casters' spheres; the maps
// hold 16-bit depth alone and are compared by the texture unit (GLSL 1.30's
// samplerCubeShadow) where the context allows, else a float distance is written and compared
// in the shader; every
// face has its own framebuffer, attached once, so a face costs one bind; the casters'
// triangles sit in one vertex buffer, one draw per caster and face; and one lit pass over
// the room reads its textures and all lights' maps.
//
// No depth bias: the room, the only receiver, never goes into the maps, so no surface is
// compared with itself and there is no acne to hide; a caster's contact with a wall then
// shades from the contact on, with no gap for a bias to open. The comparison is "lit when the
// pixel is no farther than the nearest caster". Sixteen bits over the fitted range put a
// depth step at d^2 / (near * 65536) or less, about 0.001 at the default lights: far below a
// pixel (about 0.01 on the back wall).
//
// Where a frame calls it: RenderMaps in place of the five shadow passes (before the camera
// view), DrawRoom in place of Scene::DrawRoom and its shadow multiply (after the casters,
// before the light markers). The casters go into the maps as the polygon mode has them, as in the passes.
//
// Needs shaders (GLSL 1.20), framebuffer objects and cube maps of depth (OpenGL 3.0) or of
// floats; the entry points are looked up at run time (platform::GlFunction), so that the
// program itself stays OpenGL 1.1. The browser build, whose WebGL 1 the program reaches
// through a GL 1.1 emulation, has no use of it: Create says so.
//
// Owns its shaders, cube maps, framebuffers and vertex buffer; the casters' geometry is
// captured from the scene's generators and models when it is created. Needs the GL context
// it was created in for every call, Destroy included.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "scene/SceneState.h"
#include "scene/techniques/cube_maps/CubeMapPasses.h"

struct SceneData;

class CubeMapShadows {
public:
    // How a room pixel reads a light's map: one comparison, or the share of a 3 x 3 block of
    // comparisons one texel apart (a softened edge; the level then goes between the levels
    // of whole lights).
    enum class Filter { Hard, Pcf3x3 };
    // What the maps hold. Best picks DepthCompare where the context has it, else
    // FloatDistance; asking for one explicitly fails where the context lacks it.
    enum class MapFormat { Best, DepthCompare, FloatDistance };

    // What the last RenderMaps did, for statistics and the benchmark.
    using MapStatistics = CubeMapStatistics;

    CubeMapShadows() = default;
    ~CubeMapShadows() { Destroy(); }
    CubeMapShadows(const CubeMapShadows&) = delete;
    CubeMapShadows& operator=(const CubeMapShadows&) = delete;

    // With the scene's context current and its models loaded: loads the functions, compiles
    // the shaders and captures the casters. False, with a one-line reason and nothing made,
    // when the context lacks what the technique needs.
    bool Create(const SceneData& scene, std::string& whyNot, MapFormat format = MapFormat::Best);
    void Destroy();
    bool Usable() const { return created_; }
    MapFormat Format() const { return format_; }

    // The shadow part of a frame, before the camera view (in place of the five shadow
    // passes): the maps of the first count lights (clamped to 0 ... MaxLights) at mapSize^2
    // texels per face (clamped to 1 ... the context's largest), with the casters placed,
    // turned and shown as the scene draws them (objectPlacements, spinAngleX, spinAngleY).
    // The lights are remembered for DrawRoom. Leaves the default framebuffer bound,
    // the fixed-function pipeline, blending and lighting off, GL_TEXTURE_2D on, the depth
    // test GL_LEQUAL and the modelview matrix current, as the passes leave them; the
    // viewport is the maps' (the camera view sets its own).
    void RenderMaps(int mapSize, const float (*lights)[4], int count);
    // In the camera view, in place of the room and the shadow textures' multiply: the
    // scene's room (Scene::DrawRoom, the same vertices, textures and lighting) in one pass,
    // each pixel's colour times its level. Unmade or without its shader, the room unshadowed.
    // Leaves blending on with (GL_ZERO, GL_SRC_COLOR), lighting off, the fixed-function
    // pipeline and texture unit 0 active, as the scene's multiply leaves them.
    void DrawRoom(SceneData& scene, Filter filter);

    const MapStatistics& LastStatistics() const { return statistics_; }

    // Whether filled casters go into the maps by their back faces alone (for the hard filter:
    // the same picture from half the triangles).
    void CullFrontFaces(bool cull) {
        if (cull != cullFront_) Forget();
        cullFront_ = cull;
    }

    // Nothing is known of the maps: the next RenderMaps renders every light's again. For
    // whoever writes into them otherwise.
    void Forget() { passes_.Forget(); }

    // The byte a shadow texture holds where k of n lights shade it: white darkened k times
    // by DarkeningFactor(n) in eight bits.
    static int ShadowLevel(int k, int n);

private:
    struct RoomProgram {
        GLuint program = 0;
        GLint lightPositions = -1;
        GLint depthMapping = -1;
        GLint levels = -1;
    };

    bool AllocateMaps(int mapSize);
    void FreeMaps();
    void AttachFace(int light, int face);
    RoomProgram* Program(int lights, Filter filter);
    void CaptureCasters(const SceneData& scene);

    bool created_ = false;
    MapFormat format_ = MapFormat::Best;
    int largestMap_ = 0;
    int mapSize_ = 0;
    GLuint cubeMaps_[MaxLights] = {};
    // One framebuffer per face, each with its face attached when the maps are made:
    // binding another is cheaper on llvmpipe than attaching another face to one.
    GLuint framebuffers_[MaxLights * 6] = {};
    GLuint depthBuffer_ = 0;    // FloatDistance: the depth test's buffer, shared by all faces
    GLuint distanceProgram_ = 0;  // FloatDistance: writes the distance
    GLint distanceRange_ = -1;
    RoomProgram programs_[2][MaxLights + 1];
    bool programFailed_[2][MaxLights + 1] = {};

    // The casters placed in the room, which the vertex buffer holds, and what the renders
    // decide (the same on every platform).
    CubeMapCasters casters_;
    GLuint vertexBuffer_ = 0;
    void PlaceInRoom();
    CubeMapPasses passes_;
    bool cullFront_ = false;

    // What RenderMaps drew, for DrawRoom.
    int lights_ = 0;
    float depthMapping_[MaxLights][2] = {};  // DepthCompare: a + b / distance; else 0, range
    MapStatistics statistics_;
};
