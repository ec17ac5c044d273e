// The drawing of the casters that the scene's frames use (Scene::casters), once its models have
// loaded: the vertex arrays (CasterArrays.h), and in the browser a batch over them.
//
// In the page the shadow passes' many small draws cost far more than their pixels: each
// caster of each light on each surface is a draw through the GL 1.1 emulation (its client
// arrays uploaded again, its program and attributes set up and taken down) and then through
// WebGL and SwiftShader, about 30 microseconds a draw before a pixel is drawn, some 250 draws
// a frame at ten lights. So there an untextured, unlit, filled drawing, which is what a shadow
// pass asks for, sends the casters placed in the room (PlacedCasters.h, placed once per change
// of a placement or the spin, uploaded into one buffer), those the view may see in one draw
// per run of neighbours, past the emulation (platform/web/WebGlDirect.h), in the current
// colour under the current matrices and whatever else the context is set to. Everything
// else (the camera view's textured, lit casters; outlines) goes to the arrays as before, and
// so do the bounds.
#pragma once

#include "scene/CasterDrawing.h"

struct SceneData;

// The scene's caster drawing, to be deleted by the scene; null without memory.
CasterDrawing* NewSceneCasters(const SceneData& scene);
