// The cube shadow maps in the page: the same renders and the same lit room pass as the
// desktop's (CubeMapShadows.cpp), with what to draw decided by CubeMapPasses as there, but
// drawn through WebGL itself (platform/web/WebGlDirect.h says why past the GL 1.1 emulation).
//
//   - WebGL 2: the maps hold 16-bit depth and the texture unit compares it (GLSL ES 3.00's
//     samplerCubeShadow), as on the desktop.
//   - WebGL 1, which has no depth cube maps: each face's colour holds the distance from the
//     light over the light's range, packed into its four bytes (about 2^-32 a step), with a
//     16-bit depth buffer for the depth test; the room pass unpacks and compares it.
//
// The matrices the desktop's fixed-function stage applies are uniforms here: a face's
// frustum (as glFrustum makes it) times its view, and in the room pass the camera view's
// projection times modelview as the emulation keeps them. The room itself comes from
// Scene::DrawRoom through the GL layer, which lights its vertices as it lights them in the
// textures technique; the layer hands its finished blocks to this file's pass
// (VaronelRedirectBlocks) instead of the emulation, with their room coordinates, texture
// coordinates and lit colours, and the shader does the rest.
#include "scene/techniques/cube_maps/CubeMapShadows.h"

#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/web/ShimLayer.h"
#include "platform/web/WebGlDirect.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"
#include "scene/techniques/ShadowTechnique.h"

namespace {

constexpr int MaxCubeMapTextureSize = 0x851C;
constexpr int MaxTextureImageUnits = 0x8872;
constexpr int FramebufferComplete = 0x8CD5;

// A column-major 4 x 4 product a * b.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
}

// glFrustum(-near, near, -near, near, near, far): the square frustum of a cube face.
void FaceFrustum(float nearPlane, float farPlane, float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = 1;
    m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[11] = -1;
    m[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
}

// The first line of a shader: the language version, with the precision GLSL ES wants.
std::string Head(bool es3, bool fragment) {
    std::string s = es3 ? "#version 300 es\n" : "";
    if (fragment)
        s += es3 ? "precision highp float;\nprecision highp samplerCubeShadow;\n"
                 : "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n"
                   "precision mediump float;\n#endif\n";
    return s;
}

// The maps' program. WebGL 2: depth alone. WebGL 1: the distance from the light over the range
// in four bytes, each the fraction of the one before times 255 (Unpack reads it back).
std::string MapVertexShader(bool es3) {
    std::string s = Head(es3, false);
    s += es3 ? "in vec3 position;\n" : "attribute vec3 position;\nvarying vec3 fromLight;\n"
                                        "uniform vec3 light;\n";
    s += "uniform mat4 transform;\n"
         "void main() {\n";
    if (!es3) s += "    fromLight = position - light;\n";
    s += "    gl_Position = transform * vec4(position, 1.0);\n"
         "}\n";
    return s;
}

std::string MapFragmentShader(bool es3) {
    if (es3) return Head(true, false) + "void main() {}\n";
    return Head(false, true) +
           "uniform float range;\n"
           "varying vec3 fromLight;\n"
           "void main() {\n"
           "    vec4 bytes = fract(length(fromLight) / range *\n"
           "                       vec4(1.0, 255.0, 65025.0, 16581375.0));\n"
           "    gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);\n"
           "}\n";
}

// The room pass: the vertices as the layer lit them, with their room coordinates.
std::string RoomVertexShader(bool es3) {
    std::string s = Head(es3, false);
    s += es3 ? "in vec3 position;\nin vec4 colour;\nin vec2 texCoord;\n"
               "out vec4 litColour;\nout vec2 surfaceCoord;\nout vec3 roomPosition;\n"
             : "attribute vec3 position;\nattribute vec4 colour;\nattribute vec2 texCoord;\n"
               "varying vec4 litColour;\nvarying vec2 surfaceCoord;\nvarying vec3 roomPosition;\n";
    s += "uniform mat4 transform;\n"
         "void main() {\n"
         "    litColour = colour;\n"
         "    surfaceCoord = texCoord;\n"
         "    roomPosition = position;\n"
         "    gl_Position = transform * vec4(position, 1.0);\n"
         "}\n";
    return s;
}

// The desktop's room shader (CubeMapShadows.cpp: RoomFragmentShader) in GLSL ES: the surface's
// texture times the lit colour, times the level that m picks, the number of lights whose map
// has a caster nearer than the pixel (with 3 x 3 PCF, each light's share of nine
// comparisons); between whole lights the level goes linearly. The maps are on units 1 to n.
// WebGL 1 indexes a fragment shader's uniform arrays by constants alone, so the level is
// picked in a loop.
std::string RoomFragmentShader(int lights, bool es3, bool pcf) {
    const std::string n = std::to_string(lights);
    std::string s = Head(es3, true);
    const char* sampler = es3 ? "samplerCubeShadow" : "samplerCube";
    s += es3 ? "in vec4 litColour;\nin vec2 surfaceCoord;\nin vec3 roomPosition;\n"
               "out vec4 pixel;\n"
             : "varying vec4 litColour;\nvarying vec2 surfaceCoord;\nvarying vec3 roomPosition;\n";
    s += "uniform sampler2D roomTexture;\n";
    for (int i = 0; i < lights; ++i)
        s += std::string("uniform ") + sampler + " shadowMap" + std::to_string(i) + ";\n";
    if (lights > 0) {
        s += "uniform vec3 lightPositions[" + n + "];\n";
        // WebGL 2: window depth = x + y / the distance along the face's axis.
        // WebGL 1: y is the range of the stored distances.
        s += "uniform vec2 depthMapping[" + n + "];\n";
    }
    s += "uniform float levels[" + std::to_string(lights + 1) + "];\n";
    s += "uniform float texel;\n";  // a texel's width on a face at unit distance along its axis
    s += "float Level(float k) {\n"
         "    float level = levels[0];\n"
         "    for (int i = 1; i <= " + n + "; ++i)\n"
         "        if (float(i) == k) level = levels[i];\n"
         "    return level;\n"
         "}\n";
    if (!es3)
        s += "float Unpack(vec4 bytes) {\n"
             "    return dot(bytes, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"
             "}\n";
    if (lights > 0) {
        s += std::string("float Shadowed(") + sampler + " map, vec3 light, vec2 mapping) {\n";
        s += "    vec3 d = roomPosition - light;\n"
             "    vec3 a = abs(d);\n"
             "    float major = max(a.x, max(a.y, a.z));\n";
        s += es3 ? "    float reference = min(mapping.x + mapping.y / major, 1.0);\n"
                 : "    float reference = min(length(d) / mapping.y, 1.0);\n";
        const std::string tap = es3 ? "texture(map, vec4(DIRECTION, reference))"
                                    : "step(reference, Unpack(textureCube(map, DIRECTION)))";
        auto Tap = [&tap](const std::string& direction) {
            std::string t = tap;
            t.replace(t.find("DIRECTION"), 9, direction);
            return t;
        };
        if (!pcf) {
            s += "    return 1.0 - " + Tap("d") + ";\n";
        } else {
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
        s += "    float level = Level(floor(m + 0.5));\n";
    } else {
        s += "    float whole = min(floor(m), " + std::to_string(lights - 1) + ".0);\n"
             "    float level = mix(Level(whole), Level(whole + 1.0), m - whole);\n";
    }
    s += std::string("    vec3 surface = ") + (es3 ? "texture" : "texture2D") +
         "(roomTexture, surfaceCoord).rgb;\n";
    s += std::string("    ") + (es3 ? "pixel" : "gl_FragColor") +
         " = vec4(litColour.rgb * surface * level, litColour.a);\n"
         "}\n";
    return s;
}

// The triangles' edges: each triangle's three sides, two vertices each.
void AppendEdges(const std::vector<float>& triangles, std::vector<float>& edges) {
    edges.clear();
    edges.reserve(triangles.size() * 2);
    for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9)
        for (int e = 0; e < 3; ++e) {
            const float* from = &triangles[t + 3 * e];
            const float* to = &triangles[t + 3 * ((e + 1) % 3)];
            edges.insert(edges.end(), from, from + 3);
            edges.insert(edges.end(), to, to + 3);
        }
}

}  // namespace

bool CubeMapShadows::Create(const SceneData& scene, std::string& whyNot, MapFormat format) {
    Destroy();
    const int version = varonel_webgl_version();
    if (version == 0) {
        whyNot = "the page has no WebGL context";
        return false;
    }
    const bool depthOffered = version >= 2;
    if (format == MapFormat::Best)
        format = depthOffered ? MapFormat::DepthCompare : MapFormat::PackedDistance;
    if (format == MapFormat::DepthCompare && !depthOffered) {
        whyNot = "cube maps of depth need WebGL 2, the page has WebGL 1";
        return false;
    }
    if (format == MapFormat::FloatDistance) {
        whyNot = "the page keeps the distances packed into bytes, not as floats";
        return false;
    }
    const int units = varonel_webgl_integer(MaxTextureImageUnits);
    if (units < MaxLights + 1) {
        whyNot = "a fragment shader needs " + std::to_string(MaxLights + 1) +
                 " texture units, WebGL has " + std::to_string(units);
        return false;
    }
    format_ = format;
    largestMap_ = varonel_webgl_integer(MaxCubeMapTextureSize);

    // The maps' program, and a room program to see that the language is there; the room's
    // others follow when first used.
    const bool es3 = format_ == MapFormat::DepthCompare;
    std::string error;
    distanceProgram_ = static_cast<GLuint>(
        webgl::Program(MapVertexShader(es3), MapFragmentShader(es3), error));
    if (distanceProgram_ != 0) {
        const int p = static_cast<int>(distanceProgram_);
        mapTransform_ = varonel_webgl_uniform(p, "transform");
        mapLight_ = varonel_webgl_uniform(p, "light");
        distanceRange_ = varonel_webgl_uniform(p, "range");
        const int room =
            webgl::Program(RoomVertexShader(es3), RoomFragmentShader(1, es3, false), error);
        varonel_webgl_delete(room);
    }
    if (!error.empty()) {
        whyNot = error;
        Destroy();
        return false;
    }

    casters_.Capture(scene);
    vertexBuffer_ = static_cast<GLuint>(varonel_webgl_buffer());
    roomBuffer_ = static_cast<GLuint>(varonel_webgl_buffer());
    created_ = true;  // so that the first map can be tried
    if (!AllocateMaps(1)) {
        whyNot = "WebGL refuses the cube maps or a face as a framebuffer";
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
                varonel_webgl_delete(static_cast<int>(room.program));
                room = RoomProgram();
            }
        varonel_webgl_delete(static_cast<int>(distanceProgram_));
        FreeMaps();
        for (GLuint buffer : {vertexBuffer_, lineBuffer_, roomBuffer_})
            varonel_webgl_delete(static_cast<int>(buffer));
    }
    std::fill(&programFailed_[0][0], &programFailed_[0][0] + 2 * (MaxLights + 1), false);
    distanceProgram_ = 0;
    distanceRange_ = mapTransform_ = mapLight_ = -1;
    vertexBuffer_ = lineBuffer_ = roomBuffer_ = 0;
    linePositions_.clear();
    outlined_ = false;
    created_ = false;
    format_ = MapFormat::Best;
    lights_ = 0;
    statistics_ = MapStatistics();
}

void CubeMapShadows::FreeMaps() {
    for (GLuint& framebuffer : framebuffers_) {
        varonel_webgl_delete(static_cast<int>(framebuffer));
        framebuffer = 0;
    }
    for (GLuint& map : cubeMaps_) {
        varonel_webgl_delete(static_cast<int>(map));
        map = 0;
    }
    varonel_webgl_delete(static_cast<int>(depthBuffer_));
    depthBuffer_ = 0;
    mapSize_ = 0;
}

// All maps at the size with a framebuffer for each face, every face unknown (not cleared yet).
bool CubeMapShadows::AllocateMaps(int mapSize) {
    FreeMaps();
    const bool depth = format_ == MapFormat::DepthCompare;
    if (!depth) depthBuffer_ = static_cast<GLuint>(varonel_webgl_depth_buffer(mapSize));
    bool made = depth || depthBuffer_ != 0;
    for (int light = 0; light < MaxLights && made; ++light) {
        cubeMaps_[light] = static_cast<GLuint>(varonel_webgl_cube_map(mapSize, depth ? 1 : 0));
        made = cubeMaps_[light] != 0;
        for (int face = 0; face < 6 && made; ++face) {
            int status = 0;
            const int framebuffer = varonel_webgl_face_framebuffer(
                static_cast<int>(cubeMaps_[light]), face, static_cast<int>(depthBuffer_), &status);
            framebuffers_[6 * light + face] = static_cast<GLuint>(framebuffer);
            made = framebuffer != 0 && status == FramebufferComplete;
        }
    }
    passes_.ForgetFaces();
    mapSize_ = mapSize;
    return made;
}

// Every visible caster's triangles placed in the room, into the vertex buffer; while the maps
// take outlines, their edges into the line buffer as well.
void CubeMapShadows::PlaceInRoom() {
    casters_.PlaceInRoom();
    const std::vector<float>& room = casters_.RoomPositions();
    if (outlined_) {
        AppendEdges(room, linePositions_);
        if (lineBuffer_ == 0) lineBuffer_ = static_cast<GLuint>(varonel_webgl_buffer());
        varonel_webgl_buffer_data(static_cast<int>(lineBuffer_), linePositions_.data(),
                                  static_cast<int>(linePositions_.size() * sizeof(float)));
    } else {
        varonel_webgl_buffer_data(static_cast<int>(vertexBuffer_), room.data(),
                                  static_cast<int>(room.size() * sizeof(float)));
    }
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
        platform::NoticeF("cube map shadows: WebGL refuses maps of %d texels", size);
        FreeMaps();
        lights_ = 0;
        return;
    }

    // What the maps are rendered from; the polygon mode is the GL layer's.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    const bool castersAsBefore = passes_.Begin(size, polygonMode[0]);
    outlined_ = polygonMode[0] == GL_LINE;

    const bool depthCompare = format_ == MapFormat::DepthCompare;
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // As on the desktop: filled, under the hard filter, the back faces alone.
    const bool cull = cullFront_ && !outlined_;
    if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }
    glViewport(0, 0, size, size);
    if (!depthCompare) glClearColor(1, 1, 1, 1);  // farther than any distance

    {
        const webgl::DirectPass direct;
        if (!castersAsBefore) PlaceInRoom();
        varonel_webgl_use(static_cast<int>(distanceProgram_));
        varonel_webgl_attribute(0, static_cast<int>(outlined_ ? lineBuffer_ : vertexBuffer_), 3,
                                0, 0);

        // Each step as WebGL calls: the light's frustum kept for its faces' views, each face
        // its own framebuffer.
        struct Steps final : CubeMapSteps {
            CubeMapShadows& maps;
            const float (*lights)[4];
            bool depthCompare, outlined;
            GLbitfield clear;
            float projection[16] = {};
            Steps(CubeMapShadows& m, const float (*l)[4], bool d, bool o)
                : maps(m), lights(l), depthCompare(d), outlined(o),
                  clear(d ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) {}
            void Light(int light, float nearPlane, float farPlane) override {
                maps.depthMapping_[light][0] =
                    depthCompare ? farPlane / (farPlane - nearPlane) : 0;
                maps.depthMapping_[light][1] =
                    depthCompare ? -farPlane * nearPlane / (farPlane - nearPlane) : farPlane;
                FaceFrustum(nearPlane, farPlane, projection);
                if (!depthCompare) {
                    varonel_webgl_uniform_floats(maps.distanceRange_, 1, 1, &farPlane);
                    varonel_webgl_uniform_floats(maps.mapLight_, 3, 1, lights[light]);
                }
            }
            void Face(int light, int face) override {
                varonel_webgl_bind_framebuffer(
                    static_cast<int>(maps.framebuffers_[6 * light + face]));
                glClear(clear);
            }
            void View(const float view[16]) override {
                float transform[16];
                Multiply(projection, view, transform);
                varonel_webgl_uniform_matrix(maps.mapTransform_, transform);
            }
            void Draw(int first, int drawn) override {
                if (outlined)
                    varonel_webgl_draw(GL_LINES, 2 * first, 2 * drawn);
                else
                    varonel_webgl_draw(GL_TRIANGLES, first, drawn);
            }
        } steps(*this, lights, depthCompare, outlined_);
        passes_.Render(casters_, lights, n, castersAsBefore, steps, statistics_);
        varonel_webgl_bind_framebuffer(0);
    }

    if (cull) {
        glCullFace(GL_BACK);
        glDisable(GL_CULL_FACE);
    }
    if (!depthCompare) glClearColor(0, 0, 0, 0);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
}

CubeMapShadows::RoomProgram* CubeMapShadows::Program(int lights, Filter filter) {
    const int f = filter == Filter::Pcf3x3 ? 1 : 0;
    RoomProgram& room = programs_[f][lights];
    if (room.program != 0) return &room;
    if (programFailed_[f][lights]) return nullptr;
    const bool es3 = format_ == MapFormat::DepthCompare;
    std::string error;
    const int p =
        webgl::Program(RoomVertexShader(es3), RoomFragmentShader(lights, es3, f == 1), error);
    if (p == 0) {
        platform::NoticeF("cube map shadows: %s", error.c_str());
        programFailed_[f][lights] = true;
        return nullptr;
    }
    room.program = static_cast<GLuint>(p);
    room.lightPositions = varonel_webgl_uniform(p, "lightPositions");
    room.depthMapping = varonel_webgl_uniform(p, "depthMapping");
    room.levels = varonel_webgl_uniform(p, "levels");
    room.texel = varonel_webgl_uniform(p, "texel");
    room.transform = varonel_webgl_uniform(p, "transform");
    {
        const webgl::DirectPass direct;
        varonel_webgl_use(p);
        varonel_webgl_uniform_int(varonel_webgl_uniform(p, "roomTexture"), 0);
        for (int i = 0; i < lights; ++i)
            varonel_webgl_uniform_int(
                varonel_webgl_uniform(p, ("shadowMap" + std::to_string(i)).c_str()), 1 + i);
        float levels[MaxLights + 1];
        for (int k = 0; k <= lights; ++k)
            levels[k] = static_cast<float>(ShadowLevel(k, lights)) / 255.0f;
        varonel_webgl_uniform_floats(room.levels, 1, lights + 1, levels);
    }
    return &room;
}

// The room pass's share of the GL layer: each block the layer finishes (a room surface, lit)
// drawn with the room program, under the camera view's matrices as the emulation keeps them.
class CubeMapShadows::RoomBlocks final : public glshim::BlockTarget {
public:
    RoomBlocks(int buffer, int transform) : buffer_(buffer), transform_(transform) {}

    void Draw(unsigned mode, const std::vector<glshim::SentVertex>& vertices) override {
        float modelview[16], projection[16], transform[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        Multiply(projection, modelview, transform);
        varonel_webgl_uniform_matrix(transform_, transform);
        // Position, colour, texture coordinate: nine floats a vertex.
        vertices_.clear();
        for (const glshim::SentVertex& v : vertices)
            vertices_.insert(vertices_.end(), {v.x, v.y, v.z, v.colour.r, v.colour.g, v.colour.b,
                                               v.colour.a, v.s, v.t});
        varonel_webgl_buffer_data(buffer_, vertices_.data(),
                                  static_cast<int>(vertices_.size() * sizeof(float)));
        constexpr int Stride = 9 * sizeof(float);
        varonel_webgl_attribute(0, buffer_, 3, Stride, 0);
        varonel_webgl_attribute(1, buffer_, 4, Stride, 3 * sizeof(float));
        varonel_webgl_attribute(2, buffer_, 2, Stride, 7 * sizeof(float));
        // What WebGL lacks of OpenGL's primitives has the same triangles in another.
        if (mode == GL_QUAD_STRIP) mode = GL_TRIANGLE_STRIP;
        if (mode == GL_POLYGON) mode = GL_TRIANGLE_FAN;
        varonel_webgl_draw(mode, 0, static_cast<int>(vertices.size()));
    }

private:
    int buffer_;
    int transform_;
    std::vector<float> vertices_;
};

void CubeMapShadows::DrawRoom(SceneData& scene, Filter filter) {
    RoomProgram* room = created_ ? Program(lights_, filter) : nullptr;
    if (room == nullptr) {  // the room as it is, unshadowed
        scene.DrawRoom();
    } else {
        const int n = lights_;
        const webgl::DirectPass direct;
        varonel_webgl_use(static_cast<int>(room->program));
        for (int i = 0; i < n; ++i)
            varonel_webgl_bind_cube_map(1 + i, static_cast<int>(cubeMaps_[i]));
        if (n > 0) {
            varonel_webgl_uniform_floats(room->lightPositions, 3, n, passes_.LightPositions()[0]);
            varonel_webgl_uniform_floats(room->depthMapping, 2, n, depthMapping_[0]);
            const float texel = 2.0f / static_cast<float>(std::max(mapSize_, 1));
            varonel_webgl_uniform_floats(room->texel, 1, 1, &texel);
        }
        RoomBlocks blocks(static_cast<int>(roomBuffer_), room->transform);
        VaronelRedirectBlocks(&blocks);
        scene.DrawRoom();
        VaronelRedirectBlocks(nullptr);
        for (int i = 0; i < n; ++i) varonel_webgl_bind_cube_map(1 + i, 0);
    }
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
}

#endif  // __EMSCRIPTEN__
