// The program-wide scene tables and control state with their start values. The room is
// constant; everything else starts from the tables in ResetSceneState, which also runs once
// during static initialisation so that there is a single place that says what "start" means.
#include "scene/SceneState.h"

#include <algorithm>
#include <iterator>

// Corners counter-clockwise seen from inside, normal into the room; c0->c1 is the texture's
// s direction and c1->c2 its t direction.
const Quad roomSurfaces[RoomSurfaceCount] = {
    {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 1}},   // back wall, z = 0
    {{4, 0, 0}, {4, 0, 4}, {4, 4, 4}, {4, 4, 0}, {-1, 0, 0}},  // right wall, x = 4
    {{0, 0, 4}, {0, 0, 0}, {0, 4, 0}, {0, 4, 4}, {1, 0, 0}},   // left wall, x = 0
    {{0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {0, 0, 0}, {0, 1, 0}},   // floor, y = 0
    {{0, 4, 0}, {4, 4, 0}, {4, 4, 4}, {0, 4, 4}, {0, -1, 0}},  // ceiling, y = 4
};

const char* const objectNames[ObjectCount][2] = {
    {"sphere", "gula"},
    {"6 - cross", "6 - kriz"},
    {"Tetrahedron", "Tetrahedron"},
    {"Hexahedron (cube)", "Hexahedron (cube)"},
    {"Octahedron", "Octahedron"},
    {"Icosahedron", "Icosahedron"},
    {"Anuloid", "Anuloid"},
};

ObjectPlacement objectPlacements[ObjectCount];
float lightPositions[MaxLights][4];
int lightCount;
float spinAngleX;
float spinAngleY;

int shadowTextureSize;

int spinEnabled;
float spinSpeedX;
float spinSpeedY;
int currentObject;
TechniqueId shadowTechnique;
int splitViewOn;
int splitDivider;

namespace {

constexpr ObjectPlacement StartPlacements[ObjectCount] = {
    {2.5f, 3, 2, 1},     // sphere
    {1.5f, 1, 3, 1},     // cross
    {3.5f, 0.5f, 4, 1},  // tetrahedron
    {3.5f, 0.5f, 3, 1},  // hexahedron
    {3.5f, 0.5f, 2, 1},  // octahedron
    {3.5f, 0.5f, 1, 1},  // icosahedron
    {0.5f, 1, 3.5f, 1},  // torus
};

// Two lights 0.03 apart in front of the open side, near its lower left edge; the spare
// entries are overwritten by the camera position when a light is added.
constexpr float StartLights[MaxLights][4] = {
    {0.5f, 0.5f, 5, 1},  {0.47f, 0.5f, 5, 1}, {0.25f, 0, 5, 1}, {0.25f, 0, 5, 1},
    {0.25f, 0, 5, 1},    {0.25f, 0, 5, 1},    {0.25f, 0, 5, 1}, {0.25f, 0, 5, 1},
    {0.25f, 0, 5, 1},    {0.25f, 0, 5, 1},
};

}  // namespace

void ResetSceneState() {
    std::copy(std::begin(StartPlacements), std::end(StartPlacements), objectPlacements);
    for (int i = 0; i < MaxLights; ++i)
        std::copy(std::begin(StartLights[i]), std::end(StartLights[i]), lightPositions[i]);
    lightCount = 2;
    spinAngleX = 0;
    spinAngleY = 0;

    shadowTextureSize = 128;

    spinEnabled = 1;
    spinSpeedX = 0;
    spinSpeedY = 90;
    currentObject = 6;
    shadowTechnique = 0;  // the room textures
    splitViewOn = 0;
    splitDivider = SplitSteps / 2;
}

void UseSpreadLights(int n) {
    lightCount = std::clamp(n, 0, MaxLights);
    for (int i = 0; i < MaxLights; ++i) {
        for (int c = 0; c < 3; ++c) lightPositions[i][c] = SpreadLights[i][c];
        lightPositions[i][3] = 1;
    }
}

namespace {
// Nothing reads the tables during static initialisation, so this runs before any user.
[[maybe_unused]] const bool startValuesSet = (ResetSceneState(), true);
}  // namespace
