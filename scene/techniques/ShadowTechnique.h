// A shadow technique: how a frame makes the room's shadows. Each is an object behind this one
// interface, owning everything it renders and keeps (textures, maps, framebuffers, shaders);
// the technique table (TechniqueTable.h) lists them, with their names and how each is made.
// A scene holds every technique that a frame or key V has asked for, each made once, so two
// of them can draw in one frame.
//
// A frame calls a technique twice: RenderFromLights once, before any camera view, and
// DrawShadedRoom in each camera view that shows it, after the casters and before the light
// markers.
#pragma once

struct SceneData;
class CasterDrawing;

// Which technique: its row in the technique table.
using TechniqueId = int;

// What a technique's renders from the lights tell the frame, for the statistics.
struct ShadowReport {
    float copySeconds = 0;  // the last copy into a shadow texture; 0 when nothing is copied
    // The side of what the renders drew into (the room's squares, a cube's faces), which the
    // drawable or the context may hold below the size chosen; 0 when nothing was drawn.
    int side = 0;
};

class ShadowTechnique {
public:
    virtual ~ShadowTechnique() = default;

    // The renders from the lights, before the camera views: from the light table, the
    // objects' placements and spin, and the scene's drawable and polygon mode. Leaves the
    // default framebuffer bound, blending and lighting off, GL_TEXTURE_2D on, the depth test
    // GL_LEQUAL and the modelview matrix current (what SkipShadowRenders leaves, too).
    virtual ShadowReport RenderFromLights(SceneData& scene, const CasterDrawing& casters) = 0;
    // In a camera view, its matrices and lights set and the casters drawn: the room with this
    // technique's shadows. Leaves blending on, lighting off and the fixed-function pipeline.
    virtual void DrawShadedRoom(SceneData& scene) = 0;
    // Nothing is known any more of what the renders left: the next RenderFromLights renders
    // everything again. For whoever writes into what the technique keeps.
    virtual void Forget() = 0;
};

// In place of a frame's renders from the lights: the GL state they leave behind.
void SkipShadowRenders();
