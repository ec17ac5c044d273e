// The browser GL layer's fixed-function lighting, as plain arithmetic: the lights, the light
// model and the front material as OpenGL 1.1 keeps them, and the colour that OpenGL gives a
// vertex from them. No GL context is needed; the layer (ShimLayer.h) keeps one Lighting and
// hands it the modelview matrix of each glBegin. The tests compare it with Mesa's lighting.
//
// What is computed: emission, the light model's ambient, and for each light that is on its
// ambient, diffuse and specular terms (Blinn's half vector), for directional and positional
// lights, a viewer at infinity or local (GL_LIGHT_MODEL_LOCAL_VIEWER), normals as sent or
// normalised after the transform (GL_NORMALIZE); without it a scaled object's normals keep
// the scale, as OpenGL keeps it. The program's scene uses this much of it: the scene ambient,
// the front material's ambient and diffuse (one colour), specular and shininess, up to eight
// positional lights of their own diffuse (light 0 with its white specular), one-sided, the
// viewer at infinity, no GL_NORMALIZE. What OpenGL has beyond that is refused by the
// setters below, which name it instead of storing it: spot lights, attenuation other than
// 1, 0, 0, two-sided lighting, colour index materials.
#pragma once

namespace glshim {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr int LightCount = 8;

struct Light {
    bool on = false;
    Rgba ambient, diffuse, specular;
    float position[4] = {0, 0, 1, 0};  // in eye coordinates, as OpenGL keeps it
};

struct Material {
    Rgba ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular, emission;
    float shininess = 0;
};

// OpenGL's initial state: light 0 white, the others black; a dim grey scene ambient.
struct Lighting {
    Light lights[LightCount];
    Rgba modelAmbient{0.2f, 0.2f, 0.2f, 1};
    bool localViewer = false;
    bool normalize = false;  // GL_NORMALIZE
    Material front;

    Lighting();
};

// The normal matrix of a column-major 4 x 4 modelview matrix: the inverse transpose of its
// upper 3 x 3, row-major; the identity for a singular one.
struct NormalMatrix {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
NormalMatrix NormalMatrixOf(const float* modelview);

// The colour of a vertex at `object` (object coordinates) with `normal`, under `modelview`
// (column-major) and its normal matrix; each channel clamped to [0, 1], alpha the diffuse
// material's.
Rgba LitColour(const Lighting& lighting, const float* modelview, const NormalMatrix& normals,
               const float object[3], const float normal[3]);

// The setters take the parameters of glLightfv, glLightModelfv and glMaterialfv. Each returns
// null when the value is stored (or, like a back material under one-sided lighting, has no
// effect), and otherwise what the layer leaves out, in a few words, with the state unchanged.
// A light position is transformed by `modelview`, as OpenGL does when it is set.
const char* SetLight(Lighting& lighting, unsigned light, unsigned name, const float* values,
                     const float* modelview);
const char* SetLightModel(Lighting& lighting, unsigned name, const float* values);
const char* SetMaterial(Lighting& lighting, unsigned face, unsigned name, const float* values);

}  // namespace glshim
