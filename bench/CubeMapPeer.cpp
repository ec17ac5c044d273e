#include "bench/CubeMapPeer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "assets/FaceModel.h"
#include "assets/MeshGeometry.h"
#include "scene/Casters.h"
#include "scene/gl/GlCapabilities.h"
#include "scene/gl/GlslProgram.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"

namespace bench {

namespace {

// The cube maps' depth renders: near and far planes, and the distance that the stored value
// 1 stands for (beyond the far corners, so that nothing drawn reaches it).
constexpr float MapNear = 0.05f;
constexpr float MapFar = 20.0f;
constexpr float DistanceRange = 40.0f;

// Texture unit 0 carries the surfaces' own textures, units 1 ... MaxLights the cube maps.
constexpr int FirstMapUnit = 1;

// The context's table (GlCapabilities.h), read once per Create: the peer is made without a
// scene at hand.
GlCapabilities gl{};
bool glLoaded = false;

void Fail(const std::string& reason) {
    std::fprintf(stderr, "cube map shadows: %s\n", reason.c_str());
}

// The depth renders: the distance from the light, which sits at the eye of each face's view.
const char* const DepthVertexShader = R"(#version 120
varying vec3 eyePosition;
void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = eye.xyz;
    gl_Position = gl_ProjectionMatrix * eye;
}
)";

const char* const DepthFragmentShader = R"(#version 120
uniform float distanceRange;
varying vec3 eyePosition;
void main() {
    gl_FragColor = vec4(length(eyePosition) / distanceRange, 0.0, 0.0, 1.0);
}
)";

// The lit pass's vertices: OpenGL's own per-vertex lighting for the first lightingCount
// lights as the scene set them up (positions, colours, the material), with the normal left
// as the modelview makes it (the scene does not enable GL_NORMALIZE), the sum clamped; and
// the position and unit normal in room coordinates for the shadow look-ups.
const char* const LitVertexShader = R"(#version 120
uniform mat4 eyeToWorld;
uniform int lightingCount;  // 0: lighting off, the current colour as it is
varying vec3 worldPosition;
varying vec3 worldNormal;
void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 n = gl_NormalMatrix * gl_Normal;
    vec4 colour = gl_Color;
    if (lightingCount > 0) {
        colour = gl_FrontLightModelProduct.sceneColor;
        for (int i = 0; i < 8; ++i) {
            if (i >= lightingCount) break;
            vec3 toLight = normalize(gl_LightSource[i].position.xyz -
                                     eye.xyz * gl_LightSource[i].position.w);
            float diffuse = max(dot(n, toLight), 0.0);
            float specular = 0.0;
            if (diffuse > 0.0) {
                vec3 halfway = normalize(toLight + vec3(0.0, 0.0, 1.0));
                // The unit-less normal can carry n.h past 1; capped so that the power stays
                // finite (0 times infinity would be no colour at all), and saturated alike.
                specular = pow(clamp(dot(n, halfway), 0.0, 1.5), gl_FrontMaterial.shininess);
            }
            colour += gl_FrontLightProduct[i].ambient + diffuse * gl_FrontLightProduct[i].diffuse +
                      specular * gl_FrontLightProduct[i].specular;
        }
        colour = clamp(colour, 0.0, 1.0);
        colour.a = gl_FrontMaterial.diffuse.a;
    }
    gl_FrontColor = colour;
    gl_BackColor = colour;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    worldPosition = (eyeToWorld * eye).xyz;
    worldNormal = mat3(eyeToWorld) * normalize(n);
    gl_Position = gl_ProjectionMatrix * eye;
}
)";

// The lit pass's pixels: the lit colour, times the surface texture, times each light's shade.
// A light's shade is the share of nine samples, one texel apart on the cube face the pixel
// falls on, at which the pixel is no farther from the light than the nearest caster. The
// pixel is first moved off its surface along the normal and then compared a little nearer,
// both by a texel or so and more where the light grazes it, so that a caster does not shadow
// itself where the map samples it coarser than the screen does.
const char* const LitFragmentHead = R"(
// In texel widths at the pixel: how far it is moved along its normal, at least and more as
// the light grazes it; and how much nearer it is then compared, at least and more with the
// slope (capped).
const float NormalOffset = 1.0;
const float NormalSlope = 1.5;
const float DepthBias = 0.5;
const float DepthSlope = 1.0;

uniform sampler2D surfaceTexture;
uniform int textured;
uniform float darkening;    // 0.2^(1/n): what one light's full shadow leaves
uniform float texelScale;   // 2 / map size: a texel's width per unit of distance on a face
uniform float distanceRange;
varying vec3 worldPosition;
varying vec3 worldNormal;

float LitShare(samplerCube map, vec3 light, vec3 n) {
    vec3 toLight = light - worldPosition;
    float lightDistance = length(toLight);
    float cosine = dot(n, toLight) / lightDistance;
    if (cosine <= 0.0) return 1.0;  // the side turned away keeps its own shading
    float sine = sqrt(max(1.0 - cosine * cosine, 0.0));
    float footprint = texelScale * lightDistance;  // about a texel's width across the ray
    vec3 d = worldPosition + n * (footprint * (NormalOffset + NormalSlope * sine)) - light;
    vec3 a = abs(d);
    float major = max(a.x, max(a.y, a.z));
    float texel = texelScale * major;
    vec3 u;
    vec3 v;
    if (a.x >= a.y && a.x >= a.z) {
        u = vec3(0.0, texel, 0.0);
        v = vec3(0.0, 0.0, texel);
    } else if (a.y >= a.z) {
        u = vec3(texel, 0.0, 0.0);
        v = vec3(0.0, 0.0, texel);
    } else {
        u = vec3(texel, 0.0, 0.0);
        v = vec3(0.0, texel, 0.0);
    }
    float reach =
        (length(d) - footprint * (DepthBias + min(DepthSlope * sine / cosine, 4.0))) /
        distanceRange;
    float lit = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            lit += step(reach, textureCube(map, d + float(i) * u + float(j) * v).r);
    return lit / 9.0;
}
)";

std::string LitFragmentShader(int lights) {
    std::string source = "#version 120\n";
    source += LitFragmentHead;
    if (lights > 0) source += "uniform vec3 lightPositions[" + std::to_string(lights) + "];\n";
    for (int i = 0; i < lights; ++i)
        source += "uniform samplerCube shadowMap" + std::to_string(i) + ";\n";
    source += "void main() {\n"
              "    vec3 n = normalize(worldNormal);\n"
              "    float shade = 1.0;\n";
    for (int i = 0; i < lights; ++i) {
        const std::string k = std::to_string(i);
        source += "    shade *= mix(darkening, 1.0, LitShare(shadowMap" + k +
                  ", lightPositions[" + k + "], n));\n";
    }
    source += "    vec4 colour = gl_Color;\n"
              "    if (textured != 0) colour *= texture2D(surfaceTexture, gl_TexCoord[0].st);\n"
              "    gl_FragColor = vec4(colour.rgb * shade, colour.a);\n"
              "}\n";
    return source;
}

// Column-major 4 x 4 matrices, as glLoadMatrixf takes them.
struct Matrix {
    float m[16] = {};
};

// The view from eye along forward with the given up: OpenGL's look-at.
Matrix LookAlong(Vec3 eye, Vec3 forward, Vec3 up) {
    const Vec3 f = Normalized(forward);
    const Vec3 s = Normalized(Cross(f, up));
    const Vec3 u = Cross(s, f);
    Matrix r;
    const Vec3 rows[3] = {s, u, -f};
    for (int i = 0; i < 3; ++i) {
        r.m[0 + i] = rows[i].x;
        r.m[4 + i] = rows[i].y;
        r.m[8 + i] = rows[i].z;
        r.m[12 + i] = -(rows[i].x * eye.x + rows[i].y * eye.y + rows[i].z * eye.z);
    }
    r.m[15] = 1;
    return r;
}

// The inverse of a rotation followed by a translation (a look-at view).
Matrix InverseRigid(const float* v) {
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[4 * j + i] = v[4 * i + j];
    for (int i = 0; i < 3; ++i)
        r.m[12 + i] = -(r.m[i] * v[12] + r.m[4 + i] * v[13] + r.m[8 + i] * v[14]);
    r.m[15] = 1;
    return r;
}

// The six faces in the order GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, each seen along its axis
// with the up vector that puts the face's texture origin at the viewport's lower left.
struct CubeFace {
    Vec3 forward;
    Vec3 up;
};
constexpr CubeFace CubeFaces[6] = {
    {{1, 0, 0}, {0, -1, 0}},  {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}},  {{0, 0, -1}, {0, -1, 0}},
};

}  // namespace

bool CubeMapPeer::Create(int mapSize) {
    Destroy();
    gl = GlCapabilities::Current();
    if (!gl.AtLeast(2, 0)) {
        Fail("OpenGL 2.0 or later is needed, the context offers " + gl.versionText);
        return false;
    }
    if (!gl.hasFramebuffers) {
        Fail("the context has no framebuffer objects");
        return false;
    }
    for (const std::string* missing :
         {&gl.missingGlsl, &gl.missingActiveTexture, &gl.missingFramebuffers}) {
        if (!missing->empty()) {
            Fail("the context has no " + *missing);
            return false;
        }
    }
    glLoaded = true;
    if (!gl.hasGlsl120) {
        Fail("GLSL 1.20 or later is needed");
        return false;
    }
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    if (units < FirstMapUnit + MaxLights) {
        Fail("a fragment shader needs " + std::to_string(FirstMapUnit + MaxLights) +
             " texture units, the context has " + std::to_string(units));
        return false;
    }
    GLint largest = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &largest);
    if (mapSize < 1 || mapSize > largest) {
        Fail("cube maps of " + std::to_string(mapSize) + " texels are not to be had (at most " +
             std::to_string(largest) + ")");
        return false;
    }
    mapSize_ = mapSize;
    while (glGetError() != GL_NO_ERROR) {
    }

    std::string error;
    depthProgram_ = LinkGlslProgram(gl, DepthVertexShader, DepthFragmentShader, error);
    for (int n = 0; n <= MaxLights && error.empty(); ++n) {
        LitProgram& lit = litPrograms_[n];
        lit.program = LinkGlslProgram(gl, LitVertexShader, LitFragmentShader(n), error);
        if (lit.program == 0) break;
        const GLuint p = lit.program;
        lit.eyeToWorld = gl.getUniformLocation(p, "eyeToWorld");
        lit.lightingCount = gl.getUniformLocation(p, "lightingCount");
        lit.textured = gl.getUniformLocation(p, "textured");
        lit.darkening = gl.getUniformLocation(p, "darkening");
        lit.lightPositions = gl.getUniformLocation(p, "lightPositions");
        // What stays the same from frame to frame.
        gl.useProgram(p);
        gl.uniform1i(gl.getUniformLocation(p, "surfaceTexture"), 0);
        gl.uniform1f(gl.getUniformLocation(p, "texelScale"), 2.0f / static_cast<float>(mapSize));
        gl.uniform1f(gl.getUniformLocation(p, "distanceRange"), DistanceRange);
        for (int i = 0; i < n; ++i)
            gl.uniform1i(gl.getUniformLocation(p, ("shadowMap" + std::to_string(i)).c_str()),
                         FirstMapUnit + i);
    }
    if (!error.empty()) {
        Fail(error);
        Destroy();
        return false;
    }
    gl.useProgram(depthProgram_);
    depthRange_ = gl.getUniformLocation(depthProgram_, "distanceRange");
    gl.uniform1f(depthRange_, DistanceRange);
    gl.useProgram(0);

    // The distance maps: one float channel, read texel by texel (the filtering is the
    // shader's nine comparisons).
    glGenTextures(MaxLights, cubeMaps_);
    for (GLuint map : cubeMaps_) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, map);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_R32F, mapSize, mapSize, 0,
                         GL_RED, GL_FLOAT, nullptr);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    if (glGetError() != GL_NO_ERROR) {
        Fail("the context refuses float cube maps (GL_R32F)");
        Destroy();
        return false;
    }

    // One framebuffer per face of every map, all sharing one depth buffer.
    gl.genRenderbuffers(1, &depthBuffer_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, mapSize, mapSize);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.genFramebuffers(MaxLights * 6, framebuffers_);
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    for (int i = 0; i < MaxLights * 6 && status == GL_FRAMEBUFFER_COMPLETE; ++i) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
        gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_X + i % 6, cubeMaps_[i / 6], 0);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   depthBuffer_);
        status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
        Fail(std::string("a cube face cannot be rendered into (framebuffer status ") + code + ")");
        Destroy();
        return false;
    }
    return true;
}

void CubeMapPeer::Destroy() {
    if (glLoaded) {
        for (LitProgram& lit : litPrograms_) {
            if (lit.program != 0) gl.deleteProgram(lit.program);
            lit = LitProgram();
        }
        if (depthProgram_ != 0) gl.deleteProgram(depthProgram_);
        if (framebuffers_[0] != 0) gl.deleteFramebuffers(MaxLights * 6, framebuffers_);
        if (depthBuffer_ != 0) gl.deleteRenderbuffers(1, &depthBuffer_);
    }
    depthProgram_ = 0;
    depthRange_ = -1;
    std::fill(std::begin(framebuffers_), std::end(framebuffers_), 0);
    depthBuffer_ = 0;
    if (cubeMaps_[0] != 0) glDeleteTextures(MaxLights, cubeMaps_);
    std::fill(std::begin(cubeMaps_), std::end(cubeMaps_), 0);
    mapSize_ = 0;
    capturedScene_ = nullptr;
    sphere_ = ArrayMesh();
    torus_ = ArrayMesh();
    for (ArrayModel& model : models_) model = ArrayModel();
}

void CubeMapPeer::DrawFrame(Scene& scene, const CasterArrays& casters) {
    if (mapSize_ == 0) return;
    const int lights = std::clamp(lightCount, 0, MaxLights);
    RenderCubeMaps(scene, casters, lights);
    DrawLitPass(scene, lights);

    // The light markers over it, with the fixed-function pipeline as the program draws them.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    scene.DrawLightMarkers();
    glDisable(GL_BLEND);
}

// Six renders per light: the casters only, plain, into the faces of the light's map.
void CubeMapPeer::RenderCubeMaps(const Scene& scene, const CasterArrays& casters, int lights) {
    gl.useProgram(depthProgram_);
    glViewport(0, 0, mapSize_, mapSize_);
    glClearColor(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-MapNear, MapNear, -MapNear, MapNear, MapNear, MapFar);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < lights; ++i) {
        const Vec3 L = {lightPositions[i][0], lightPositions[i][1], lightPositions[i][2]};
        for (int face = 0; face < 6; ++face) {
            gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers_[6 * i + face]);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadMatrixf(LookAlong(L, CubeFaces[face].forward, CubeFaces[face].up).m);
            casters.Draw(scene);
        }
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.useProgram(0);
    glClearColor(0, 0, 0, 0);
}

// The casters, then the room, as the camera view draws them, in one lit and shadowed pass.
void CubeMapPeer::DrawLitPass(Scene& scene, int lights) {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    scene.BeginCameraView();  // viewport, clear, camera, OpenGL's light positions

    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    const Matrix eyeToWorld = InverseRigid(view);
    float positions[MaxLights][3];
    for (int i = 0; i < lights; ++i)
        for (int c = 0; c < 3; ++c) positions[i][c] = lightPositions[i][c];

    for (int i = 0; i < lights; ++i) {
        gl.activeTexture(GL_TEXTURE0 + FirstMapUnit + i);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMaps_[i]);
    }
    gl.activeTexture(GL_TEXTURE0);

    const LitProgram& lit = litPrograms_[lights];
    gl.useProgram(lit.program);
    gl.uniformMatrix4fv(lit.eyeToWorld, 1, GL_FALSE, eyeToWorld.m);
    // OpenGL lights the first eight (GL_LIGHT0 even with no light left); all cast shadows.
    gl.uniform1i(lit.lightingCount,
                 scene.lightingOn == 1 ? std::clamp(lightCount, 1, OpenGlLights) : 0);
    // As the program's shadow textures: a pixel shaded by k of n lights keeps 0.2^(k/n).
    const float darkening = lights > 0 ? static_cast<float>(std::pow(0.2, 1.0 / lights)) : 1.0f;
    gl.uniform1f(lit.darkening, darkening);
    if (lights > 0) gl.uniform3fv(lit.lightPositions, lights, positions[0]);

    DrawLitCasters(scene, lit.textured);
    gl.uniform1i(lit.textured, 1);
    scene.DrawRoom();
    gl.useProgram(0);
}

// PlaceCasters' walk, with each model layer telling the shader whether it is textured.
void CubeMapPeer::DrawLitCasters(const Scene& scene, GLint textured) {
    if (capturedScene_ != &scene) CaptureLitGeometry(scene);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    PlaceCasters(scene, [this, textured](const Caster& caster, bool) {
        switch (caster.shape) {
        case CasterShape::Sphere:
            gl.uniform1i(textured, 1);
            sphere_.Draw();
            break;
        case CasterShape::Torus:
            gl.uniform1i(textured, 1);
            torus_.Draw();
            break;
        case CasterShape::Cross:
        case CasterShape::Polyhedron: {
            const int model = caster.shape == CasterShape::Cross ? 0 : 1 + caster.polyhedron;
            for (const ArrayLayer& layer : models_[model].layers) {
                // As the models' own drawing: the layer's texture, else its colour (which the
                // lighting then ignores, as OpenGL's does without colour material).
                if (layer.source->hasTexture) {
                    gl.uniform1i(textured, 1);
                    glBindTexture(GL_TEXTURE_2D, layer.source->texture);
                } else {
                    gl.uniform1i(textured, 0);
                    const float* c = layer.source->color;
                    if (c[0] + c[1] + c[2] != 0) glColor4fv(c);
                }
                layer.faces.Draw();
            }
            break;
        }
        }
    });
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The vertices the scene's casters send: the generators with the layout's parameters, and
// each model face as the strip c1, c0, c2, c3 carrying the whole texture.
void CubeMapPeer::CaptureLitGeometry(const Scene& scene) {
    sphere_ = CaptureSphere();
    torus_ = CaptureTorus();
    models_[0] = CaptureModel(scene.crossModel);
    for (int p = 0; p < PolyhedronCount; ++p)
        models_[1 + p] = CaptureModel(scene.polyhedronModels[p]);
    capturedScene_ = &scene;
}

}  // namespace bench
