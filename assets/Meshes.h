// The procedural sphere and torus, sent in immediate mode on every call.
#pragma once

// 2 x hemisphereBands triangle strips of latitude bands; nothing when hemisphereBands <= 0.
void DrawSphere(float radius, int hemisphereBands, int longitudeSteps);
// One GL_QUADS batch of ringCount x segmentCount quads; expects both counts >= 2.
void DrawTorus(int ringCount, int segmentCount);
