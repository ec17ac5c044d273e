// The program-wide scene state: the room, the objects, the lights, the spin and the controls.
// Plain globals outside the Scene record, so that they survive the fullscreen toggle.
#pragma once

#include "math/Vec3.h"
#include "scene/techniques/ShadowTechnique.h"

constexpr int MaxLights = 10;
constexpr int ObjectCount = 7;  // every object is one of the shadow casters (scene/Casters.h)
// The room's surfaces; every one of them receives its own shadow texture.
constexpr int RoomSurfaceCount = 5;

struct ObjectPlacement {
    float x, y, z;
    float visible;  // drawn only while > 0.1
};

// back (z = 0), right (x = 4), left (x = 0), floor (y = 0), ceiling (y = 4)
extern const Quad roomSurfaces[RoomSurfaceCount];

// The surfaces by their index in roomSurfaces; right and left as seen from the camera's start.
enum RoomSurface { BackWall = 0, RightWall = 1, LeftWall = 2, Floor = 3, Ceiling = 4 };

// A room surface that receives a shadow texture, and where that texture shows in the preview.
struct ShadowedSurface {
    RoomSurface surface;
    int shadowTexture;       // index into Scene::shadowTextures
    int previewX, previewY;  // lower left corner of its 150 x 150 square in the preview, pixels
};

// In the order of the shadow textures, which are numbered back, left, right, floor, ceiling
// (the surfaces back, right, left, floor, ceiling): the frame renders them in this order, the
// room shadows and the preview draw them in it. The preview unfolds the box around the back
// wall.
constexpr ShadowedSurface ShadowedSurfaces[RoomSurfaceCount] = {
    {BackWall, 0, 200, 200},
    {LeftWall, 1, 50, 200},
    {RightWall, 2, 350, 200},
    {Floor, 3, 200, 50},
    {Ceiling, 4, 200, 350},
};
extern ObjectPlacement objectPlacements[ObjectCount];
extern const char* const objectNames[ObjectCount][2];  // [index][0] English, [1] Slovak
extern float lightPositions[MaxLights][4];             // x, y, z, w
extern int lightCount;                                 // 0 to 10, initially 2
extern float spinAngleX;
extern float spinAngleY;

extern int shadowTextureSize;  // 1 to 512, initially 128

extern int spinEnabled;
extern float spinSpeedX;
extern float spinSpeedY;
extern int currentObject;

// How the shadows are made: a row of the technique table (TechniqueTable.h), the room
// textures at the start. Key V changes it; a new scene (F1) keeps it.
extern TechniqueId shadowTechnique;

// The split view (key O): the room textures left of a divider, the other technique right of
// it, both over the one picture. Off at the start; a new scene (F1) keeps it, and the divider's
// place, in twentieths of the width: SplitDividerMin to SplitDividerMax, comma and period
// moving it a step (SplitView.h).
extern int splitViewOn;
extern int splitDivider;
constexpr int SplitSteps = 20;
constexpr int SplitDividerMin = 2, SplitDividerMax = 18;

// Puts every value above back to its start value (for tests and the benchmark).
void ResetSceneState();

// Lights spread in front of the open side of the room, each on the room side of all five
// surfaces' planes: n lights take the first n. The command line's --lights and the benchmark
// start from them, so that every platform draws the same frames.
constexpr float SpreadLights[MaxLights][3] = {
    {2.0f, 2.0f, 5.0f}, {1.0f, 3.0f, 4.5f}, {3.0f, 1.0f, 5.5f}, {1.0f, 1.0f, 6.0f},
    {3.0f, 3.0f, 4.5f}, {0.5f, 2.0f, 5.0f}, {3.5f, 2.0f, 5.5f}, {2.0f, 0.5f, 6.0f},
    {2.0f, 3.5f, 4.5f}, {2.5f, 2.5f, 5.0f},
};
// The light table set to the spread lights, lightCount to n (clamped to 0 ... MaxLights). The
// GL lights follow when a scene is made (or Scene::InitGL runs).
void UseSpreadLights(int n);
