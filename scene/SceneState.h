// The program-wide scene state: the room, the objects, the lights, the spin and the controls.
// Plain globals outside the Scene record, so that they survive the fullscreen toggle.
#pragma once

#include "math/Vec3.h"

constexpr int MaxLights = 10;
constexpr int ObjectCount = 7;

struct ObjectPlacement {
    float x, y, z;
    float visible;  // drawn only while > 0.1
};

// back (z = 0), right (x = 4), left (x = 0), floor (y = 0), ceiling (y = 4)
extern const Quad roomSurfaces[5];
extern ObjectPlacement objectPlacements[ObjectCount];
extern const char* const objectNames[ObjectCount][2];  // [index][0] English, [1] Slovak
extern float lightPositions[MaxLights][4];             // x, y, z, w
extern int lightCount;                                 // 0 to 10, initially 2
extern float spinAngleX;
extern float spinAngleY;

extern int shadowTextureSize;  // 1 to 512, initially 128
extern float copyTime;         // seconds of the last copy into a shadow texture

extern int spinEnabled;
extern float spinSpeedX;
extern float spinSpeedY;
extern int currentObject;

// Puts every value above back to its start value (for tests and the benchmark).
void ResetSceneState();
