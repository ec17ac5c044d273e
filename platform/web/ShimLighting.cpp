/*
 * Computes the lit colour of a vertex on the CPU, and checks and stores the state that colour
 * depends on. The three setters write into a Lighting; LitColour then reads it, along with a
 * modelview matrix and the normal matrix that NormalMatrixOf makes from it. Light positions are
 * stored in eye coordinates, so LitColour takes the vertex and its normal there before comparing
 * them. No setter here writes a light's on or the normalize flag: the owner of the Lighting does.
 */
#include "platform/web/ShimLighting.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace glshim {

namespace {

Rgba FromArray(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// A zero vector is left as it is, since dividing by its length would give NaN; its dot products
// then come out as 0.
void Normalize3(float* v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

float Dot3(const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

Lighting::Lighting() {
    // Light's own defaults are black and off, so only light 0 needs values here, and it too adds
    // nothing until its on is set.
    lights[0].diffuse = {1, 1, 1, 1};
    lights[0].specular = {1, 1, 1, 1};
}

NormalMatrix NormalMatrixOf(const float* m) {
    const double a = m[0], b = m[4], c = m[8];  // first row
    const double d = m[1], e = m[5], f = m[9];
    const double g = m[2], h = m[6], i = m[10];
    // The products are taken in double, so that nearly cancelling terms lose less than they would
    // in float.
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    NormalMatrix out;
    // A singular matrix has no inverse; out still holds its default identity.
    if (det == 0) return out;
    // (M^-1)^T is the cofactor matrix over the determinant.
    const double cof[9] = {A, B, C,
                           -(b * i - c * h), a * i - c * g, -(a * h - b * g),
                           b * f - c * e, -(a * f - c * d), a * e - b * d};
    // A uniform scale of 2 gives 4 on the cofactor diagonal and a det of 8, so 0.5 here: normals
    // shrink as the object grows.
    for (int k = 0; k < 9; ++k) out.m[k] = static_cast<float>(cof[k] / det);
    return out;
}

Rgba LitColour(const Lighting& lighting, const float* m, const NormalMatrix& normals,
               const float object[3], const float normal[3]) {
    float eye[3];
    for (int r = 0; r < 3; ++r)
        eye[r] = m[r] * object[0] + m[4 + r] * object[1] + m[8 + r] * object[2] + m[12 + r];
    const float eyeW = m[3] * object[0] + m[7] * object[1] + m[11] * object[2] + m[15];
    // An affine modelview gives eyeW 1 and needs no division; with eyeW 0 there is no finite
    // point, and eye stays undivided.
    if (eyeW != 0 && eyeW != 1)
        for (float& v : eye) v /= eyeW;
    // Row-major, unlike m, so row r starts at 3 * r.
    const float* nm = normals.m;
    float n[3];
    for (int r = 0; r < 3; ++r)
        n[r] = nm[3 * r] * normal[0] + nm[3 * r + 1] * normal[1] + nm[3 * r + 2] * normal[2];
    // Without this the normal's length scales the diffuse term: under a scale of 2, a unit normal
    // facing the light arrives with length 0.5 and gives 0.5.
    if (lighting.normalize) Normalize3(n);
    // The direction to the viewer: the z axis, or from the vertex to the eye.
    float toViewer[3] = {0, 0, 1};
    if (lighting.localViewer) {
        for (int k = 0; k < 3; ++k) toViewer[k] = -eye[k];
        Normalize3(toViewer);
    }

    const Material& mat = lighting.front;
    float sum[3] = {mat.emission.r + lighting.modelAmbient.r * mat.ambient.r,
                    mat.emission.g + lighting.modelAmbient.g * mat.ambient.g,
                    mat.emission.b + lighting.modelAmbient.b * mat.ambient.b};
    for (const Light& light : lighting.lights) {
        if (!light.on) continue;
        float d[3];
        // A nonzero w marks a point, divided out before the vertex is subtracted; w 0 marks a
        // direction, the same for every vertex.
        if (light.position[3] != 0) {
            for (int k = 0; k < 3; ++k) d[k] = light.position[k] / light.position[3] - eye[k];
        } else {
            for (int k = 0; k < 3; ++k) d[k] = light.position[k];
        }
        Normalize3(d);
        const float diffuse = std::max(Dot3(n, d), 0.0f);
        float specular = 0;
        // A light behind the surface gives no highlight, even where the half vector still faces
        // the normal; its ambient term below counts regardless.
        if (diffuse > 0) {
            float h[3] = {d[0] + toViewer[0], d[1] + toViewer[1], d[2] + toViewer[2]};
            Normalize3(h);
            const float nh = std::max(Dot3(n, h), 0.0f);
            // The normals of a scaled object keep its scale when GL_NORMALIZE is off, and
            // (n.h)^128 of a normal three times as long overflows a float. Capped at the
            // largest float, a highlight still saturates, and a light without one (a black
            // specular colour, as lights 1 to 7 start) adds nothing, where inf * 0 would be
            // NaN: a vertex with no colour, which the emulation makes black.
            specular = mat.shininess == 0
                           ? 1
                           : std::min(std::pow(nh, mat.shininess),
                                      std::numeric_limits<float>::max());
        }
        // In the initial state with light 0 on, a unit normal facing it gives 0.2 * 0.2 + 1 * 1 *
        // 0.8 = 0.84 in each channel, as the material's specular starts black.
        sum[0] += light.ambient.r * mat.ambient.r + diffuse * light.diffuse.r * mat.diffuse.r +
                  specular * light.specular.r * mat.specular.r;
        sum[1] += light.ambient.g * mat.ambient.g + diffuse * light.diffuse.g * mat.diffuse.g +
                  specular * light.specular.g * mat.specular.g;
        sum[2] += light.ambient.b * mat.ambient.b + diffuse * light.diffuse.b * mat.diffuse.b +
                  specular * light.specular.b * mat.specular.b;
    }
    // Clamped only after the whole sum, so the order of the lights does not decide where a channel
    // saturates.
    return {Clamp01(sum[0]), Clamp01(sum[1]), Clamp01(sum[2]), Clamp01(mat.diffuse.a)};
}

const char* SetLight(Lighting& lighting, unsigned light, unsigned name, const float* values,
                     const float* modelview) {
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + LightCount) return "a light beyond GL_LIGHT7";
    // The range check above must come first, since this difference indexes the array.
    Light& l = lighting.lights[light - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: l.ambient = FromArray(values); return nullptr;
    case GL_DIFFUSE: l.diffuse = FromArray(values); return nullptr;
    case GL_SPECULAR: l.specular = FromArray(values); return nullptr;
    case GL_POSITION: {
        const float* m = modelview;
        // The result is fixed now: later modelview changes do not move the light. Under a
        // translation by (5, 0, 0), the point (1, 0, 0, 1) becomes (6, 0, 0, 1), while the
        // direction (1, 0, 0, 0) stays, its w of 0 cancelling the translation.
        for (int r = 0; r < 4; ++r)
            l.position[r] = m[r] * values[0] + m[4 + r] * values[1] + m[8 + r] * values[2] +
                            m[12 + r] * values[3];
        return nullptr;
    }
    // A light with a cutoff of 180 degrees is no spot light: its direction and exponent count
    // for nothing, so they may be set.
    case GL_SPOT_DIRECTION:
    case GL_SPOT_EXPONENT: return nullptr;
    case GL_SPOT_CUTOFF: return values[0] == 180 ? nullptr : "spot lights (GL_SPOT_CUTOFF)";
    // Light has no field for attenuation, and LitColour applies none. Only 1, 0, 0 is accepted,
    // which makes the factor 1 / (1 + 0 + 0) = 1 at any distance.
    case GL_CONSTANT_ATTENUATION:
        return values[0] == 1 ? nullptr : "light attenuation (GL_CONSTANT_ATTENUATION)";
    case GL_LINEAR_ATTENUATION:
        return values[0] == 0 ? nullptr : "light attenuation (GL_LINEAR_ATTENUATION)";
    case GL_QUADRATIC_ATTENUATION:
        return values[0] == 0 ? nullptr : "light attenuation (GL_QUADRATIC_ATTENUATION)";
    default: return "an unknown light parameter";
    }
}

const char* SetLightModel(Lighting& lighting, unsigned name, const float* values) {
    switch (name) {
    case GL_LIGHT_MODEL_AMBIENT: lighting.modelAmbient = FromArray(values); return nullptr;
    case GL_LIGHT_MODEL_LOCAL_VIEWER: lighting.localViewer = values[0] != 0; return nullptr;
    // LitColour reads only the front material, so just the value that leaves two-sided lighting
    // off is accepted.
    case GL_LIGHT_MODEL_TWO_SIDE:
        return values[0] == 0 ? nullptr : "two-sided lighting (GL_LIGHT_MODEL_TWO_SIDE)";
    default: return "an unknown light model parameter";
    }
}

const char* SetMaterial(Lighting& lighting, unsigned face, unsigned name, const float* values) {
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK)
        return "a material face other than GL_FRONT, GL_BACK, GL_FRONT_AND_BACK";
    if (name == GL_COLOR_INDEXES) return "colour index materials (GL_COLOR_INDEXES)";
    // Names are checked before the back face returns, so an unknown name is reported for GL_BACK
    // too, and the switch below meets only names it handles.
    if (name != GL_AMBIENT && name != GL_DIFFUSE && name != GL_AMBIENT_AND_DIFFUSE &&
        name != GL_SPECULAR && name != GL_EMISSION && name != GL_SHININESS)
        return "an unknown material parameter";
    if (face == GL_BACK) return nullptr;  // one-sided lighting never uses the back material
    // GL_FRONT_AND_BACK arrives here as well and is stored as the front material alone.
    Material& m = lighting.front;
    switch (name) {
    case GL_AMBIENT: m.ambient = FromArray(values); break;
    case GL_DIFFUSE: m.diffuse = FromArray(values); break;
    case GL_AMBIENT_AND_DIFFUSE: m.ambient = m.diffuse = FromArray(values); break;
    case GL_SPECULAR: m.specular = FromArray(values); break;
    case GL_EMISSION: m.emission = FromArray(values); break;
    case GL_SHININESS: m.shininess = values[0]; break;
    default: break;
    }
    return nullptr;
}

}  // namespace glshim
