// The browser GL layer on the desktop, over Mesa (ShimContextSink, as the page uses it over
// the emulation): the program's lit objects drawn three ways, from vertex arrays through the
// layer, in immediate mode through the layer, and by Mesa's own fixed-function lighting, under
// the program's lights, material and camera, the objects placed, turned and scaled as the
// scene does. The pictures agree within one level in every channel of every pixel (the
// immediate mode's where Mesa splits the torus's quads as the layer does: see View).
//
// Mesa's picture is the desktop program's; the layer's two share its lighting code and differ
// in how the vertices reach it. What the layer gets wrong in its lighting (the normal matrix,
// a light position taken under the wrong matrix, the normals' length under the objects'
// scaling, the colour of an overflowing highlight) shows against Mesa; what it gets wrong in
// reading the arrays (strides, the current normal) shows against its immediate mode as well.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/web/ShimContextSink.h"
#include "platform/web/ShimLayer.h"
#include "scene/CasterArrays.h"
#include "scene/Casters.h"
#include "scene/SceneState.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int W = 800, H = 600;

// One 8-bit level: Mesa sums the terms in its own order and takes the highlight's power
// through exp2 and log2, the layer in single precision as written.
constexpr int Tolerance = 1;

enum class Way { LayerArrays, LayerImmediate, Mesa };

const char* Name(Way way) {
    switch (way) {
    case Way::LayerArrays: return "vertex arrays through the layer";
    case Way::LayerImmediate: return "immediate mode through the layer";
    default: return "Mesa's lighting";
    }
}

// A box of half-side 1, each face a strip c1, c0, c2, c3 with one normal, as the models'
// faces are captured (CaptureModel), joined to triangles.
ArrayMesh Box() {
    ArrayMesh box;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& normal : n) {
        // Two axes across the face, so that u x v is the normal.
        const int axis = normal[0] != 0 ? 0 : normal[1] != 0 ? 1 : 2;
        const float sign = normal[axis];
        float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        u[(axis + 1) % 3] = 1;
        v[(axis + 2) % 3] = sign;
        auto corner = [&](float a, float b, float s, float t) {
            ArrayVertex vertex{{normal[0], normal[1], normal[2]}, {s, t}, {}};
            for (int k = 0; k < 3; ++k)
                vertex.position[k] = normal[k] + a * u[k] + b * v[k];
            return vertex;
        };
        box.firsts.push_back(static_cast<GLint>(box.vertices.size()));
        box.counts.push_back(4);
        box.vertices.push_back(corner(1, -1, 1, 0));   // c1
        box.vertices.push_back(corner(-1, -1, 0, 0));  // c0
        box.vertices.push_back(corner(1, 1, 1, 1));    // c2
        box.vertices.push_back(corner(-1, 1, 0, 1));   // c3
    }
    box.Join();
    return box;
}

// Mesa's sink, which first checks that every vertex colour the layer sends is one: each
// channel within 0 and 1. (Mesa would take a NaN for white, the emulation takes it for black.)
class CheckedSink final : public glshim::Sink {
public:
    glshim::ContextSink mesa{false};
    int notColours = 0;

    void Draw(unsigned mode, const std::vector<glshim::SentVertex>& vertices) override {
        for (const glshim::SentVertex& v : vertices)
            for (float c : {v.colour.r, v.colour.g, v.colour.b, v.colour.a})
                if (!(c >= 0 && c <= 1)) ++notColours;
        mesa.Draw(mode, vertices);
    }
    void DrawArrays(unsigned mode, int first, int count) override {
        mesa.DrawArrays(mode, first, count);
    }
    void Colour(const glshim::Rgba& colour) override { mesa.Colour(colour); }
    void Translate(float x, float y, float z) override { mesa.Translate(x, y, z); }
    void Capability(unsigned cap, bool on) override { mesa.Capability(cap, on); }
    void ClientState(unsigned array, bool on) override { mesa.ClientState(array, on); }
    void Pointer(unsigned array, int size, unsigned type, int stride,
                 const void* pointer) override {
        mesa.Pointer(array, size, type, stride, pointer);
    }
    glshim::CullState Cull() override { return mesa.Cull(); }
    void SetCull(const glshim::CullState& state) override { mesa.SetCull(state); }
    void Modelview(float matrix[16]) override { mesa.Modelview(matrix); }
    void Projection(float matrix[16]) override { mesa.Projection(matrix); }
    void LeftOut(const std::string& what) override {
        ADD_FAILURE() << "the layer left out " << what;
    }
};

// The camera's start pose, turned a little off the room's axes (an angle about an axis).
//
// Mesa splits the quads of a glDrawArrays wholly inside the view along their 0-2 diagonal,
// those of one reaching beyond it along 1-3, and so does the layer: the torus's quads show
// which. Its immediate-mode quads the layer splits along 1-3 wherever they lie (ShimLayer.h
// says why), which is Mesa's split only where the torus reaches beyond the view.
struct View {
    const char* what;
    float turn[4];
    bool immediateModeSplitAsMesa;
};

const View Views[] = {
    {"every object inside the view", {5, 1, -1.5f, 0.6f}, false},
    {"the torus reaching beyond the view's left edge", {9, 1, 2, 0.5f}, true},
};

struct Piece {
    const Caster& caster;  // its placement, turn and scale
    ArrayMesh mesh;
};

// The lighting state, to be set in Mesa or in the layer.
struct LightingCalls {
    virtual ~LightingCalls() = default;
    virtual void Light(GLenum light, GLenum name, const GLfloat* v) = 0;
    virtual void Model(GLenum name, const GLfloat* v) = 0;
    virtual void Material(GLenum name, const GLfloat* v) = 0;
    virtual void Enable(GLenum cap) = 0;
};

struct MesaCalls final : LightingCalls {
    void Light(GLenum light, GLenum name, const GLfloat* v) override { glLightfv(light, name, v); }
    void Model(GLenum name, const GLfloat* v) override { glLightModelfv(name, v); }
    void Material(GLenum name, const GLfloat* v) override { glMaterialfv(GL_FRONT, name, v); }
    void Enable(GLenum cap) override { glEnable(cap); }
};

struct LayerCalls final : LightingCalls {
    glshim::Layer& layer;
    explicit LayerCalls(glshim::Layer& l) : layer(l) {}
    void Light(GLenum light, GLenum name, const GLfloat* v) override { layer.Light(light, name, v); }
    void Model(GLenum name, const GLfloat* v) override { layer.LightModel(name, v); }
    void Material(GLenum name, const GLfloat* v) override { layer.Material(GL_FRONT, name, v); }
    void Enable(GLenum cap) override { layer.Enable(cap); }
};

// What Scene::InitGL, SetUpOpenGlLights and the camera view set: the scene ambient, the white
// material with its highlight, two lights sharing white, placed under the camera's matrix.
void SetProgramLighting(LightingCalls& calls) {
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 1};
    const GLfloat shininess[4] = {128, 0, 0, 0};
    const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 1};
    calls.Model(GL_LIGHT_MODEL_AMBIENT, ambient);
    calls.Material(GL_AMBIENT_AND_DIFFUSE, white);
    calls.Material(GL_SPECULAR, specular);
    calls.Material(GL_SHININESS, shininess);
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        calls.Light(light, GL_DIFFUSE, half);
        calls.Light(light, GL_POSITION, lightPositions[light - GL_LIGHT0]);
        calls.Enable(light);
    }
    calls.Enable(GL_LIGHTING);
}

class ShimLayerGlTest : public testing_support::GlTest {
protected:
    ShimLayerGlTest() : GlTest(W, H) {}

    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        ResetSceneState();  // the program's two lights
        // The objects turned about both axes, so that no matrix entry is zero.
        spinAngleX = 35;
        spinAngleY = 62;
        MakeTexture();
    }
    void TearDown() override {
        glDeleteTextures(1, &texture_);
        GlTest::TearDown();
    }

    // A smooth texture (a hard pattern would only repeat what both pictures share), so that
    // texture coordinates a way gets wrong show.
    void MakeTexture() {
        std::vector<std::uint8_t> rgb(64 * 64 * 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                std::uint8_t* p = &rgb[(y * 64 + x) * 3];
                p[0] = static_cast<std::uint8_t>(160 + x);
                p[1] = static_cast<std::uint8_t>(255 - y);
                p[2] = static_cast<std::uint8_t>(190 + (x + y) / 4);
            }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }

    std::vector<std::uint8_t> Draw(Way way, const View& view, const std::vector<Piece>& pieces) {
        glViewport(0, 0, W, H);
        glDisable(GL_DITHER);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, static_cast<double>(W) / H, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(view.turn[0], view.turn[1], view.turn[2], view.turn[3]);
        gluLookAt(2, 2, 8, 2, 2, 7, 0, 1, 0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);

        CheckedSink sink;
        glshim::Layer layer(sink);
        MesaCalls mesaCalls;
        LayerCalls layerCalls(layer);
        const bool layered = way != Way::Mesa;
        SetProgramLighting(layered ? static_cast<LightingCalls&>(layerCalls) : mesaCalls);
        if (layered)
            layer.Enable(GL_TEXTURE_2D);
        else
            glEnable(GL_TEXTURE_2D);

        for (const Piece& piece : pieces) {
            glPushMatrix();
            ApplyCasterPlacement(piece.caster, objectPlacements[piece.caster.object]);
            const std::vector<ArrayVertex>& v = piece.mesh.joined;
            constexpr GLsizei stride = sizeof(ArrayVertex);
            const GLsizei count = static_cast<GLsizei>(v.size());
            switch (way) {
            case Way::LayerArrays:
                for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
                    layer.ClientState(array, true);
                layer.NormalPointer(GL_FLOAT, stride, v.front().normal);
                layer.TexCoordPointer(2, GL_FLOAT, stride, v.front().texCoord);
                layer.VertexPointer(3, GL_FLOAT, stride, v.front().position);
                layer.DrawArrays(piece.mesh.joinedPrimitive, 0, count);
                for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
                    layer.ClientState(array, false);
                break;
            case Way::LayerImmediate:
                layer.Begin(piece.mesh.joinedPrimitive);
                for (const ArrayVertex& vertex : v) {
                    layer.Normal(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
                    layer.TexCoord(vertex.texCoord[0], vertex.texCoord[1]);
                    layer.Vertex(vertex.position[0], vertex.position[1], vertex.position[2]);
                }
                layer.End();
                break;
            case Way::Mesa:
                for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
                    glEnableClientState(array);
                glNormalPointer(GL_FLOAT, stride, v.front().normal);
                glTexCoordPointer(2, GL_FLOAT, stride, v.front().texCoord);
                glVertexPointer(3, GL_FLOAT, stride, v.front().position);
                glDrawArrays(piece.mesh.joinedPrimitive, 0, count);
                break;
            }
            glPopMatrix();
        }
        glPopClientAttrib();
        glPopAttrib();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << Name(way);
        EXPECT_EQ(sink.notColours, 0) << Name(way) << ": channels of vertex colours beyond 0 to 1";

        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    GLuint texture_ = 0;
};

// The objects cover much of the window (the comparisons are not of black pictures).
void ExpectObjectsDrawn(const std::vector<std::uint8_t>& picture) {
    int covered = 0;
    for (std::size_t i = 0; i < picture.size(); i += 3)
        if (picture[i] + picture[i + 1] + picture[i + 2] != 0) ++covered;
    EXPECT_GT(covered, W * H / 20) << "the objects cover little of the window";
}

void ExpectWithinOneLevel(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                          const std::string& what) {
    int worst = 0;
    std::size_t where = 0, differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(a[i] - b[i]);
        if (d > Tolerance) ++differing;
        if (d > worst) {
            worst = d;
            where = i;
        }
    }
    const std::size_t pixel = where / 3;
    EXPECT_LE(worst, Tolerance) << what << ": " << differing << " channels beyond "
                                << Tolerance << ", the worst by " << worst << " at x "
                                << pixel % W << ", y " << pixel / W << " (from the bottom)";
}

TEST_F(ShimLayerGlTest, LitObjectsMatchMesasLightingWhetherFromArraysOrImmediateMode) {
    // The sphere (strips, unscaled), the box as a polyhedron (flat faces, scaled by 0.3: its
    // normals three times as long), the torus (quads, scaled by 0.15).
    std::vector<Piece> pieces;
    pieces.push_back({CasterLayout[0], CaptureSphere()});
    pieces.push_back({CasterLayout[2], Box()});
    pieces.push_back({CasterLayout[6], CaptureTorus()});
    ASSERT_EQ(CasterLayout[0].shape, CasterShape::Sphere);
    ASSERT_EQ(CasterLayout[2].scale, 0.3f);
    ASSERT_EQ(CasterLayout[6].shape, CasterShape::Torus);

    for (const View& view : Views) {
        SCOPED_TRACE(view.what);
        const std::vector<std::uint8_t> mesa = Draw(Way::Mesa, view, pieces);
        const std::vector<std::uint8_t> arrays = Draw(Way::LayerArrays, view, pieces);
        ExpectObjectsDrawn(mesa);
        ExpectWithinOneLevel(arrays, mesa, std::string(Name(Way::LayerArrays)) + " against " +
                                               Name(Way::Mesa));
        if (!view.immediateModeSplitAsMesa) continue;
        const std::vector<std::uint8_t> immediate = Draw(Way::LayerImmediate, view, pieces);
        ExpectWithinOneLevel(immediate, mesa, std::string(Name(Way::LayerImmediate)) +
                                                  " against " + Name(Way::Mesa));
        ExpectWithinOneLevel(arrays, immediate, std::string(Name(Way::LayerArrays)) +
                                                    " against " + Name(Way::LayerImmediate));
    }
}

}  // namespace
