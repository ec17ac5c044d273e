// Cube shadow maps, the way most renderers shadow many point lights, as a technique beside the
// room's shadow textures: each light renders the casters' depth into the six faces of a cube
// map, and the camera view then draws the room in one lit pass over the five surfaces, each
// pixel darkened by what the n lights' maps say of it. A pixel that m of the n lights leave in
// shadow keeps 0.2^(m/n), exactly the shadow textures' levels, so the two pictures differ
// only near the shadows' edges, where each technique's resolution shows. The casters are not
// shadowed, as in the camera view of the textures technique.
//
// Tuned as a competitor would (what to draw is CubeMapPasses.h's, the same on every
// platform): a caster goes into a cube face only when its bounding sphere meets that face's
// frustum; a face with nothing in it is not drawn (and not cleared again while it stays
// empty); a light's maps are kept while nothing in its reach moves; each light's depth range
// is fitted to the casters' spheres; the casters' triangles sit in one vertex buffer, placed
// in the room once per change, one draw per run of casters and face; with the hard filter the
// front faces are culled. The maps hold 16-bit depth alone and are compared by the texture
// unit (GLSL 1.30's samplerCubeShadow, WebGL 2's GLSL ES 3.00) where the context allows, else
// a distance is written (a float on the desktop, packed into the four bytes of RGBA in a
// WebGL 1 page) and compared in the shader; every face has its own framebuffer, attached
// once, so a face costs one bind; and one lit pass over the room reads its textures and all
// lights' maps.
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
// On the desktop (CubeMapShadows.cpp) it needs shaders (GLSL 1.20), framebuffer objects and
// cube maps of depth (OpenGL 3.0) or of floats; the entry points are looked up at run time
// (platform::GlFunction), so that the program itself stays OpenGL 1.1. In the page
// (CubeMapShadowsWeb.cpp) it talks to WebGL past the GL 1.1 emulation
// (platform/web/WebGlDirect.h), with shaders of GLSL ES 3.00 on WebGL 2 and of GLSL ES 1.00
// on WebGL 1, and needs one texture unit more than MaxLights.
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
    // FloatDistance on the desktop and PackedDistance (the distance in RGBA bytes) in a
    // WebGL 1 page; asking for one explicitly fails where the context lacks it.
    enum class MapFormat { Best, DepthCompare, FloatDistance, PackedDistance };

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
    // The side of the faces the last call rendered, 0 when it rendered none (no lights).
    int RenderedSide() const { return lights_ > 0 ? mapSize_ : 0; }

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
        GLint texel = -1;      // the page's: found when the program is made
        GLint transform = -1;  // the page's: the camera view's projection times modelview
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
    GLuint depthBuffer_ = 0;  // the distance's: the depth test's buffer, shared by all faces
    // FloatDistance: writes the distance; in the page, the maps' program of either format.
    GLuint distanceProgram_ = 0;
    GLint distanceRange_ = -1;
    RoomProgram programs_[2][MaxLights + 1];
    bool programFailed_[2][MaxLights + 1] = {};

    // The casters placed in the room, which the vertex buffer holds, and what the renders
    // decide (the same on every platform).
    PlacedCasters casters_;
    GLuint vertexBuffer_ = 0;
    void PlaceInRoom();
    CubeMapPasses passes_;
    bool cullFront_ = false;

#ifdef __EMSCRIPTEN__
    // The page's own: the maps' program's other uniforms; the casters' triangles as their
    // edges, for the polygon mode GL_LINE (each triangle's three, two vertices each); the room
    // pass's vertices.
    GLint mapTransform_ = 0;
    GLint mapLight_ = 0;
    std::vector<float> linePositions_;
    GLuint lineBuffer_ = 0;
    bool outlined_ = false;  // the maps' casters go in as their edges (PlaceInRoom places them)
    GLuint roomBuffer_ = 0;
    class RoomBlocks;
#endif

    // What RenderMaps drew, for DrawRoom.
    int lights_ = 0;
    float depthMapping_[MaxLights][2] = {};  // DepthCompare: a + b / distance; else 0, range
    MapStatistics statistics_;
};
