#include "scene/techniques/cube_maps/CubeMapShadows.h"

#include "scene/gl/GlCapabilities.h"
#include "scene/gl/GlslProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "scene/CasterArrays.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"
#include "scene/techniques/ShadowTechnique.h"
#include "scene/ShadowFrame.h"

// The byte the shadow textures' passes leave after k darkenings by g in eight bits, each
// rounded as the blending rounds it.
int CubeMapShadows::ShadowLevel(int k, int n) {
    if (n <= 0) return 255;
    const int g = static_cast<int>(std::lround(255 * DarkeningFactor(n)));
    int level = 255;
    for (int i = 0; i < std::min(k, n); ++i) level = (level * g + 127) / 255;
    return level;
}

// The desktop's OpenGL calls; the page's WebGL ones are CubeMapShadowsWeb.cpp's.
#ifndef __EMSCRIPTEN__

namespace {

// The names and values beyond OpenGL 1.1 that the technique uses (OpenGL 2.0 and 3.0, which
// the ARB extensions share; EXT_framebuffer_object has the same values).
constexpr GLenum TextureCubeMap = 0x8513;
constexpr GLenum TextureCubeMapPositiveX = 0x8515;
constexpr GLenum MaxCubeMapTextureSize = 0x851C;
constexpr GLenum ClampToEdge = 0x812F;
constexpr GLenum TextureCompareMode = 0x884C;
constexpr GLenum TextureCompareFunc = 0x884D;
constexpr GLenum CompareRefToTexture = 0x884E;
constexpr GLenum DepthComponent16 = 0x81A5;
constexpr GLenum DepthComponent24 = 0x81A6;
constexpr GLenum R32F = 0x822E;
constexpr GLenum Texture0 = 0x84C0;
constexpr GLenum MaxTextureImageUnits = 0x8872;
constexpr GLenum ArrayBuffer = 0x8892;
constexpr GLenum StreamDraw = 0x88E0;
constexpr GLenum Framebuffer = 0x8D40;
constexpr GLenum Renderbuffer = 0x8D41;
constexpr GLenum ColorAttachment0 = 0x8CE0;
constexpr GLenum DepthAttachment = 0x8D00;
constexpr GLenum FramebufferComplete = 0x8CD5;

// The context's entry points beyond OpenGL 1.1, taken from the scene's table by Create. All
// contexts of a process that create the technique are of the same driver.
GlCapabilities gl{};

void DrainErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// FloatDistance's depth renders: the distance from the light, at the eye of each face's view,
// over the light's range.
const char* const DistanceVertexShader = R"(#version 120
varying vec3 eyePosition;
void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = eye.xyz;
    gl_Position = gl_ProjectionMatrix * eye;
}
)";

const char* const DistanceFragmentShader = R"(#version 120
uniform float range;
varying vec3 eyePosition;
void main() {
    gl_FragColor = vec4(length(eyePosition) / range, 0.0, 0.0, 1.0);
}
)";

// The room pass has no vertex shader: the fixed-function stage lights the room's vertices as
// it lights them in the textures technique, and hands on the surface's texture coordinates
// (set 0) and the room coordinates that texture unit 1 generates (set 1, GenerateRoomCoordinates).
//
// Its pixels: the surface's texture times the lit colour, times the level that m picks, the
// number of lights whose map has a caster nearer than the pixel (with 3 x 3 PCF, each light's
// share of nine comparisons); between whole lights the level goes linearly. The maps are on
// units 1 to n, the surface's texture on unit 0.
std::string RoomFragmentShader(int lights, bool depthCompare, bool pcf) {
    const std::string n = std::to_string(lights);
    std::string s = depthCompare ? "#version 130\n" : "#version 120\n";
    const char* sampler = depthCompare ? "samplerCubeShadow" : "samplerCube";
    s += "uniform sampler2D roomTexture;\n";
    for (int i = 0; i < lights; ++i)
        s += std::string("uniform ") + sampler + " shadowMap" + std::to_string(i) + ";\n";
    if (lights > 0) {
        s += "uniform vec3 lightPositions[" + n + "];\n";
        // DepthCompare: window depth = x + y / the distance along the face's axis.
        // FloatDistance: y is the range of the stored distances.
        s += "uniform vec2 depthMapping[" + n + "];\n";
    }
    s += "uniform float levels[" + std::to_string(lights + 1) + "];\n";
    s += "uniform float texel;\n";  // a texel's width on a face at unit distance along its axis
    if (lights > 0) {
        s += std::string("float Shadowed(") + sampler + " map, vec3 light, vec2 mapping) {\n";
        s += "    vec3 d = gl_TexCoord[1].xyz - light;\n";
        if (depthCompare) {
            s += "    vec3 a = abs(d);\n"
                 "    float major = max(a.x, max(a.y, a.z));\n"
                 "    float reference = min(mapping.x + mapping.y / major, 1.0);\n";
        } else {
            s += "    float reference = min(length(d) / mapping.y, 1.0);\n";
        }
        const std::string tap =
            depthCompare ? "texture(map, vec4(DIRECTION, reference))"
                         : "step(reference, textureCube(map, DIRECTION).r)";
        auto Tap = [&tap](const std::string& direction) {
            std::string t = tap;
            t.replace(t.find("DIRECTION"), 9, direction);
            return t;
        };
        if (!pcf) {
            s += "    return 1.0 - " + Tap("d") + ";\n";
        } else {
            if (!depthCompare)
                s += "    vec3 a = abs(d);\n"
                     "    float major = max(a.x, max(a.y, a.z));\n";
            s += CubePcfKernelText(Tap);
        }
        s += "}\n";
    }
    s += "void main() {\n"
         "    float m = 0.0;\n";
    s += CubeShadowSumText(lights);
    if (lights == 0) {
        s += "    float level = levels[0];\n";
    } else if (!pcf) {
        s += "    float level = levels[int(m + 0.5)];\n";
    } else {
        s += "    float whole = min(floor(m), " + std::to_string(lights - 1) + ".0);\n"
             "    int k = int(whole);\n"
             "    float level = mix(levels[k], levels[k + 1], m - whole);\n";
    }
    s += "    vec3 surface = texture2D(roomTexture, gl_TexCoord[0].st).rgb;\n"
         "    gl_FragColor = vec4(gl_Color.rgb * surface * level, gl_Color.a);\n"
         "}\n";
    return s;
}

}  // namespace

bool CubeMapShadows::Create(const SceneData& scene, std::string& whyNot, MapFormat format) {
    Destroy();
    const GlCapabilities& context = scene.gl;
    if (!context.AtLeast(2, 0)) {
        whyNot = "shaders need OpenGL 2.0, the context offers " + context.versionText;
        return false;
    }
    if (!context.hasGlsl120) {
        whyNot = "GLSL 1.20 is needed, the context offers " + context.glslVersionText;
        return false;
    }
    if (!context.hasFramebuffers) {
        whyNot = "the context has no framebuffer objects";
        return false;
    }
    const bool depthOffered = context.hasDepthCubeMaps;
    const bool floatOffered = context.hasFloatTextures;
    if (format == MapFormat::PackedDistance) {
        whyNot = "distances packed into bytes are the WebGL 1 page's";
        return false;
    }
    if (format == MapFormat::Best)
        format = depthOffered ? MapFormat::DepthCompare : MapFormat::FloatDistance;
    if (format == MapFormat::DepthCompare && !depthOffered) {
        whyNot = "cube maps of depth need OpenGL 3.0 and GLSL 1.30";
        return false;
    }
    if (format == MapFormat::FloatDistance && !floatOffered) {
        whyNot = depthOffered ? "the context has no float textures (GL_R32F)"
                              : "the context has neither cube maps of depth (OpenGL 3.0, "
                                "GLSL 1.30) nor float textures (GL_R32F)";
        return false;
    }
    for (const std::string* missing :
         {&context.missingGlsl, &context.missingActiveTexture, &context.missingBuffers,
          &context.missingFramebuffers}) {
        if (!missing->empty()) {
            whyNot = "the context has no " + *missing;
            return false;
        }
    }
    gl = context;
    GLint units = 0;
    glGetIntegerv(MaxTextureImageUnits, &units);
    if (units < MaxLights + 1) {
        whyNot = "a fragment shader needs " + std::to_string(MaxLights + 1) +
                 " texture units, the context has " + std::to_string(units);
        return false;
    }
    DrainErrors();
    format_ = format;
    glGetIntegerv(MaxCubeMapTextureSize, &largestMap_);

    // The shaders the technique starts with; the room pass's others follow when first used.
    std::string error;
    if (format_ == MapFormat::FloatDistance) {
        distanceProgram_ = LinkGlslProgram(gl, DistanceVertexShader, DistanceFragmentShader, error);
        if (distanceProgram_ != 0)
            distanceRange_ = gl.getUniformLocation(distanceProgram_, "range");
    }
    if (error.empty()) {
        const bool depthCompare = format_ == MapFormat::DepthCompare;
        const GLuint program =
            LinkGlslProgram(gl, "", RoomFragmentShader(1, depthCompare, false), error);
        if (program != 0) gl.deleteProgram(program);
    }
    if (!error.empty()) {
        whyNot = error;
        Destroy();
        return false;
    }

    CaptureCasters(scene);
    created_ = true;  // so that the first map can be tried
    const bool allocated = AllocateMaps(1);
    GLenum status = 0;
    if (allocated) {
        gl.bindFramebuffer(Framebuffer, framebuffers_[0]);
        status = gl.checkFramebufferStatus(Framebuffer);
        gl.bindFramebuffer(Framebuffer, 0);
    }
    if (!allocated || status != FramebufferComplete || glGetError() != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
        whyNot = std::string(allocated ? "a cube face cannot be rendered into (framebuffer status "
                                       : "the context refuses the cube maps (status ") +
                 code + ")";
        Destroy();
        return false;
    }
    FreeMaps();
    return true;
}

void CubeMapShadows::Destroy() {
    if (created_ || distanceProgram_ != 0) {
        for (auto& programs : programs_)
            for (RoomProgram& room : programs) {
                if (room.program != 0) gl.deleteProgram(room.program);
                room = RoomProgram();
            }
        if (distanceProgram_ != 0) gl.deleteProgram(distanceProgram_);
        FreeMaps();
        if (vertexBuffer_ != 0) gl.deleteBuffers(1, &vertexBuffer_);
    }
    std::memset(programFailed_, 0, sizeof programFailed_);
    distanceProgram_ = 0;
    distanceRange_ = -1;
    vertexBuffer_ = 0;
    created_ = false;
    format_ = MapFormat::Best;
    lights_ = 0;
    statistics_ = MapStatistics();
}

void CubeMapShadows::FreeMaps() {
    if (framebuffers_[0] != 0) gl.deleteFramebuffers(MaxLights * 6, framebuffers_);
    std::fill(std::begin(framebuffers_), std::end(framebuffers_), 0);
    if (cubeMaps_[0] != 0) glDeleteTextures(MaxLights, cubeMaps_);
    std::fill(std::begin(cubeMaps_), std::end(cubeMaps_), 0);
    if (depthBuffer_ != 0) gl.deleteRenderbuffers(1, &depthBuffer_);
    depthBuffer_ = 0;
    mapSize_ = 0;
}

// All maps at the size, every face unknown (not cleared yet).
bool CubeMapShadows::AllocateMaps(int mapSize) {
    FreeMaps();
    glGenTextures(MaxLights, cubeMaps_);
    const bool depthCompare = format_ == MapFormat::DepthCompare;
    for (GLuint map : cubeMaps_) {
        glBindTexture(TextureCubeMap, map);
        glTexParameteri(TextureCubeMap, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(TextureCubeMap, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(TextureCubeMap, GL_TEXTURE_WRAP_S, ClampToEdge);
        glTexParameteri(TextureCubeMap, GL_TEXTURE_WRAP_T, ClampToEdge);
        if (depthCompare) {
            glTexParameteri(TextureCubeMap, TextureCompareMode, CompareRefToTexture);
            glTexParameteri(TextureCubeMap, TextureCompareFunc, GL_LEQUAL);
        }
        for (int face = 0; face < 6; ++face) {
            if (depthCompare)
                glTexImage2D(TextureCubeMapPositiveX + face, 0, DepthComponent16, mapSize,
                             mapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            else
                glTexImage2D(TextureCubeMapPositiveX + face, 0, R32F, mapSize, mapSize, 0, GL_RED,
                             GL_FLOAT, nullptr);
        }
    }
    glBindTexture(TextureCubeMap, 0);
    if (!depthCompare) {
        gl.genRenderbuffers(1, &depthBuffer_);
        gl.bindRenderbuffer(Renderbuffer, depthBuffer_);
        gl.renderbufferStorage(Renderbuffer, DepthComponent24, mapSize, mapSize);
        gl.bindRenderbuffer(Renderbuffer, 0);
    }
    gl.genFramebuffers(MaxLights * 6, framebuffers_);
    for (int k = 0; k < MaxLights * 6; ++k) {
        gl.bindFramebuffer(Framebuffer, framebuffers_[k]);
        AttachFace(k / 6, k % 6);
    }
    gl.bindFramebuffer(Framebuffer, 0);
    passes_.ForgetFaces();
    mapSize_ = mapSize;
    return glGetError() == GL_NO_ERROR;
}

// Points the bound framebuffer at a face: its depth (DepthCompare) or its colour with the
// shared depth buffer.
void CubeMapShadows::AttachFace(int light, int face) {
    const GLenum target = TextureCubeMapPositiveX + face;
    if (format_ == MapFormat::DepthCompare) {
        gl.framebufferTexture2D(Framebuffer, DepthAttachment, target, cubeMaps_[light], 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        gl.framebufferTexture2D(Framebuffer, ColorAttachment0, target, cubeMaps_[light], 0);
        gl.framebufferRenderbuffer(Framebuffer, DepthAttachment, Renderbuffer, depthBuffer_);
    }
}

void CubeMapShadows::CaptureCasters(const SceneData& scene) {
    // The casters' own coordinates stay with them; the buffer gets them in the room's, placed
    // (PlaceInRoom) whenever a placement or the spin changes.
    casters_.Capture(scene);
    gl.genBuffers(1, &vertexBuffer_);
}

// Every visible caster's triangles placed in the room, into the vertex buffer.
void CubeMapShadows::PlaceInRoom() {
    casters_.PlaceInRoom();
    const std::vector<float>& room = casters_.RoomPositions();
    gl.bindBuffer(ArrayBuffer, vertexBuffer_);
    gl.bufferData(ArrayBuffer, static_cast<std::ptrdiff_t>(room.size() * sizeof(float)),
                  room.data(), StreamDraw);
}

void CubeMapShadows::RenderMaps(int mapSize, const float (*lights)[4], int count) {
    statistics_ = MapStatistics();
    lights_ = 0;
    if (!created_) return;
    const int n = std::clamp(count, 0, MaxLights);
    lights_ = n;
    if (n == 0) {  // nothing to draw: only the state the passes leave
        SkipShadowRenders();
        return;
    }
    const int size = std::clamp(mapSize, 1, std::max(largestMap_, 1));
    if (size != mapSize_ && !AllocateMaps(size)) {
        platform::NoticeF("cube map shadows: the context refuses maps of %d texels", size);
        FreeMaps();
        lights_ = 0;
        return;
    }

    // What the maps are rendered from (CubeMapPasses keeps a light's maps while it and all of
    // this are as they were).
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    const bool castersAsBefore = passes_.Begin(size, polygonMode[0]);

    const bool depthCompare = format_ == MapFormat::DepthCompare;
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Filled, and where the room reads its maps with one comparison, the casters' back faces
    // alone go into the maps (the casters are closed and wound alike), half the triangles, the
    // same picture. PCF's neighbouring taps at small sizes would tell the two apart; lines
    // keep every edge.
    const bool cull = cullFront_ && polygonMode[0] == GL_FILL;
    if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }
    glViewport(0, 0, size, size);
    if (!depthCompare) {
        gl.useProgram(distanceProgram_);
        glClearColor(1, 1, 1, 1);
    }
    if (!castersAsBefore)
        PlaceInRoom();
    else
        gl.bindBuffer(ArrayBuffer, vertexBuffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);

    // Each step as OpenGL calls: the light's frustum in the projection matrix, a face's view
    // in the modelview matrix, each face its own framebuffer.
    struct Steps final : CubeMapSteps {
        CubeMapShadows& maps;
        bool depthCompare;
        GLbitfield clear;
        Steps(CubeMapShadows& m, bool d)
            : maps(m), depthCompare(d),
              clear(d ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) {}
        void Light(int light, float nearPlane, float farPlane) override {
            maps.depthMapping_[light][0] = depthCompare ? farPlane / (farPlane - nearPlane) : 0;
            maps.depthMapping_[light][1] =
                depthCompare ? -farPlane * nearPlane / (farPlane - nearPlane) : farPlane;
            if (!depthCompare) gl.uniform1f(maps.distanceRange_, farPlane);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-nearPlane, nearPlane, -nearPlane, nearPlane, nearPlane, farPlane);
            glMatrixMode(GL_MODELVIEW);
        }
        void Face(int light, int face) override {
            gl.bindFramebuffer(Framebuffer, maps.framebuffers_[6 * light + face]);
            glClear(clear);
        }
        void View(const float view[16]) override { glLoadMatrixf(view); }
        void Draw(int first, int count) override { glDrawArrays(GL_TRIANGLES, first, count); }
    } steps(*this, depthCompare);
    passes_.Render(casters_, lights, n, castersAsBefore, steps, statistics_);

    if (cull) {
        glCullFace(GL_BACK);
        glDisable(GL_CULL_FACE);
    }
    gl.bindFramebuffer(Framebuffer, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    gl.bindBuffer(ArrayBuffer, 0);
    if (!depthCompare) {
        gl.useProgram(0);
        glClearColor(0, 0, 0, 0);
    }
    glEnable(GL_TEXTURE_2D);
}

CubeMapShadows::RoomProgram* CubeMapShadows::Program(int lights, Filter filter) {
    const int f = filter == Filter::Pcf3x3 ? 1 : 0;
    RoomProgram& room = programs_[f][lights];
    if (room.program != 0) return &room;
    if (programFailed_[f][lights]) return nullptr;
    const bool depthCompare = format_ == MapFormat::DepthCompare;
    std::string error;
    room.program = LinkGlslProgram(gl, "", RoomFragmentShader(lights, depthCompare, f == 1), error);
    if (room.program == 0) {
        platform::NoticeF("cube map shadows: %s", error.c_str());
        programFailed_[f][lights] = true;
        return nullptr;
    }
    const GLuint p = room.program;
    room.lightPositions = gl.getUniformLocation(p, "lightPositions");
    room.depthMapping = gl.getUniformLocation(p, "depthMapping");
    room.levels = gl.getUniformLocation(p, "levels");
    gl.useProgram(p);
    gl.uniform1i(gl.getUniformLocation(p, "roomTexture"), 0);
    for (int i = 0; i < lights; ++i)
        gl.uniform1i(gl.getUniformLocation(p, ("shadowMap" + std::to_string(i)).c_str()), 1 + i);
    float levels[MaxLights + 1];
    for (int k = 0; k <= lights; ++k)
        levels[k] = static_cast<float>(ShadowLevel(k, lights)) / 255.0f;
    gl.uniform1fv(room.levels, lights + 1, levels);
    gl.useProgram(0);
    return &room;
}

namespace {

// Texture unit 1's coordinates: the vertex's own (room) coordinates x, y, z.
void GenerateRoomCoordinates(bool on) {
    constexpr GLfloat planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    constexpr GLenum coordinates[3] = {GL_S, GL_T, GL_R};
    constexpr GLenum generated[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    gl.activeTexture(Texture0 + 1);
    for (int k = 0; k < 3; ++k) {
        if (on) {
            glTexGeni(coordinates[k], GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGenfv(coordinates[k], GL_OBJECT_PLANE, planes[k]);
            glEnable(generated[k]);
        } else {
            glDisable(generated[k]);
        }
    }
    gl.activeTexture(Texture0);
}

}  // namespace

void CubeMapShadows::DrawRoom(SceneData& scene, Filter filter) {
    RoomProgram* room = created_ ? Program(lights_, filter) : nullptr;
    if (room == nullptr) {  // the room as it is, unshadowed
        scene.DrawRoom();
    } else {
        const int n = lights_;
        for (int i = 0; i < n; ++i) {
            gl.activeTexture(Texture0 + 1 + i);
            glBindTexture(TextureCubeMap, cubeMaps_[i]);
        }
        GenerateRoomCoordinates(true);
        gl.useProgram(room->program);
        if (n > 0) {
            gl.uniform3fv(room->lightPositions, n, passes_.LightPositions()[0]);
            gl.uniform2fv(room->depthMapping, n, depthMapping_[0]);
            if (filter == Filter::Pcf3x3)
                gl.uniform1f(gl.getUniformLocation(room->program, "texel"),
                             2.0f / static_cast<float>(std::max(mapSize_, 1)));
        }
        scene.DrawRoom();
        gl.useProgram(0);
        GenerateRoomCoordinates(false);
    }
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
}

#endif  // !__EMSCRIPTEN__
