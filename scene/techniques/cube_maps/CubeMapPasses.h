// What the cube shadow maps' renders decide, apart from the GL calls that carry it out: the
// desktop's OpenGL code (CubeMapShadows.cpp) and the page's WebGL code (CubeMapShadowsWeb.cpp)
// both take it from here, so that they cull, skip and keep alike.
//
//   - The casters' triangles are captured once from the scene's generators and models
//     (PlacedCasters.h) and placed in the room by the CPU once per change of a placement or
//     the spin, so that a face's draw needs no matrix of its own.
//   - Each light's depth range is fitted to the casters' bounding spheres.
//   - A caster goes into a cube face only when its sphere meets the face's frustum; a face
//     with nothing in it is cleared once and then left alone while it stays empty.
//   - A light's six faces are kept while the light and everything they are rendered from (the
//     size, the polygon mode, every placement and the spin) are as they were.
//   - Casters that lie next to each other in the buffer go in one draw (often all of them).
//
// CubeMapPasses::Render walks the lights and faces and hands each step to the platform's
// CubeMapSteps; the statistics count what it did.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/PlacedCasters.h"
#include "scene/SceneState.h"

struct SceneData;

// Pieces of the room pass's fragment shader that both platforms' shaders share, as GLSL text.
// The lines of a 3 x 3 percentage-closer kernel on the face the direction d falls on: with
// a = abs(d), major (the largest of a) and texel (a texel's width at unit distance) declared
// before, they sum the nine comparisons, tap(direction) the text of one (1 lit, 0 shaded), and
// return the share that shade.
std::string CubePcfKernelText(const std::function<std::string(const std::string&)>& tap);
// The lines that add up m, each light's share of shade: Shadowed(shadowMapK, lightPositions[K],
// depthMapping[K]) for the first `lights` lights.
std::string CubeShadowSumText(int lights);

// What the last render did, for statistics and the benchmark.
struct CubeMapStatistics {
    int facesDrawn = 0;    // cleared and drawn into
    int facesCleared = 0;  // emptied: cleared only
    int facesSkipped = 0;  // empty before and still: left alone
    int casterDraws = 0;   // a caster into a face
    int draws = 0;         // draw calls: casters next to each other in the buffer share one
    int framebufferChanges = 0;
    int lightsKept = 0;    // maps left as the last render left them
};

// The GL calls of a render, in the order Render makes them.
class CubeMapSteps {
public:
    virtual ~CubeMapSteps() = default;
    // The light's depth range, before its faces.
    virtual void Light(int light, float nearPlane, float farPlane) = 0;
    // The light's face as the target, cleared.
    virtual void Face(int light, int face) = 0;
    // The view of the face just cleared, when it is drawn into (column-major, as
    // glLoadMatrixf takes it): the eye at the light, along the face's axis.
    virtual void View(const float view[16]) = 0;
    // Vertices first ... first + count - 1 of the placed casters, as triangles.
    virtual void Draw(int first, int count) = 0;
};

class CubeMapPasses {
public:
    // The start of a render at this size and polygon mode: whether the casters and what the
    // maps were rendered from stand as at the last render (the casters' room positions then
    // stay as they are). Records them for the next.
    bool Begin(int size, int polygonMode);
    // The maps of lights 0 ... count - 1 (count within MaxLights): each kept light counted,
    // each other light's faces through steps.
    void Render(const PlacedCasters& casters, const float (*lights)[4], int count,
                bool castersAsBefore, CubeMapSteps& steps, CubeMapStatistics& statistics);

    // Nothing is known of the maps: the next render renders every light's again.
    void Forget() {
        mapsKnown_ = false;
        for (bool& known : lightKnown_) known = false;
    }
    // New maps: also no face is known to be empty.
    void ForgetFaces();

    // Where each light stood when its maps were rendered.
    const float (*LightPositions() const)[3] { return lightPositions_; }

private:
    // What the maps were last rendered from. Plain bytes, zeroed before they are filled, for
    // memcmp.
    struct MapInputs {
        int size;
        int polygonMode;
        ObjectPlacement placements[ObjectCount];
        float spinAngleX, spinAngleY;
    };
    MapInputs inputs_ = {};
    bool mapsKnown_ = false;
    bool lightKnown_[MaxLights] = {};
    // Whether a face is known to be cleared with nothing in it.
    bool faceEmpty_[MaxLights][6] = {};
    float lightPositions_[MaxLights][3] = {};
};
