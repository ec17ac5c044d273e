// What DrawSphere and DrawTorus really send to OpenGL, captured in feedback mode: every
// primitive that reaches the rasteriser with its window position and texture coordinates,
// mapped back here to the object's own coordinates.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "assets/Meshes.h"
#include "math/Vec3.h"
#include "tests/support/TestSupport.h"

namespace {

struct FeedbackVertex {
    Vec3 position;
    float s = 0, t = 0;
};
using Polygon = std::vector<FeedbackVertex>;

// Positions come back through the window transform (80 pixels a unit, depth over 10 units),
// texture coordinates as the generators computed them in single precision: a few ulps of
// either may differ between drivers, nothing more.
constexpr float PositionTolerance = 1e-4f;
constexpr float TexCoordTolerance = 1e-6f;

bool Same(const FeedbackVertex& a, const FeedbackVertex& b) {
    return Length(a.position - b.position) < PositionTolerance &&
           std::fabs(a.s - b.s) < TexCoordTolerance && std::fabs(a.t - b.t) < TexCoordTolerance;
}

void ExpectVertex(const FeedbackVertex& v, Vec3 position, float s, float t) {
    EXPECT_NEAR(v.position.x, position.x, PositionTolerance);
    EXPECT_NEAR(v.position.y, position.y, PositionTolerance);
    EXPECT_NEAR(v.position.z, position.z, PositionTolerance);
    EXPECT_NEAR(v.s, s, TexCoordTolerance);
    EXPECT_NEAR(v.t, t, TexCoordTolerance);
}

void ExpectTexCoord(std::pair<float, float> st, float s, float t) {
    EXPECT_NEAR(st.first, s, TexCoordTolerance);
    EXPECT_NEAR(st.second, t, TexCoordTolerance);
}

Vec3 TorusPoint(int ring, int rings, int point, int points) {
    const double phi = 2 * std::numbers::pi * ring / rings;
    const double theta = 2 * std::numbers::pi * point / points;
    return {float(-std::cos(phi)), float((2 + std::sin(phi)) * std::cos(theta)),
            float((2 + std::sin(phi)) * std::sin(theta))};
}

// Rebuilds triangle strips of a known length from their triangles: triangle i of a strip is
// (i, i + 1, i + 2), with the first two swapped when i is odd. Fails when the triangles do
// not chain that way, that is when the strips are not of that length.
std::vector<Polygon> Strips(const std::vector<Polygon>& triangles, std::size_t perStrip) {
    std::vector<Polygon> strips;
    const std::size_t perStripTriangles = perStrip - 2;
    if (triangles.size() % perStripTriangles != 0) {
        ADD_FAILURE() << triangles.size() << " triangles do not make strips of " << perStrip;
        return strips;
    }
    for (std::size_t first = 0; first < triangles.size(); first += perStripTriangles) {
        Polygon strip{triangles[first][0], triangles[first][1]};
        for (std::size_t i = 0; i < perStripTriangles; ++i) {
            const Polygon& triangle = triangles[first + i];
            const bool odd = i % 2 == 1;
            const bool continues = Same(triangle[odd ? 1 : 0], strip[i]) &&
                                   Same(triangle[odd ? 0 : 1], strip[i + 1]);
            if (!continues) {
                ADD_FAILURE() << "triangle " << first + i << " does not continue its strip";
                return {};
            }
            strip.push_back(triangle[2]);
        }
        strips.push_back(strip);
    }
    return strips;
}

// Quads come back whole or as the two triangles (0, 1, 3) and (1, 2, 3).
std::vector<Polygon> Quads(const std::vector<Polygon>& polygons) {
    std::vector<Polygon> quads;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].size() == 4) {
            quads.push_back(polygons[i]);
            continue;
        }
        if (polygons[i].size() != 3 || i + 1 == polygons.size()) {
            ADD_FAILURE() << "polygon " << i << " is not part of a quad";
            return {};
        }
        const Polygon& a = polygons[i];
        const Polygon& b = polygons[++i];
        if (b.size() != 3 || !Same(a[1], b[0]) || !Same(a[2], b[2])) {
            ADD_FAILURE() << "triangles " << i - 1 << " and " << i << " do not form a quad";
            return {};
        }
        quads.push_back({a[0], a[1], b[1], a[2]});
    }
    return quads;
}

class MeshGl : public testing_support::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        glViewport(0, 0, 800, 600);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 5, -3.75, 3.75, -5, 5);  // 80 pixels per unit, nothing clipped
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glNormal3f(0.25f, 0.5f, 0.75f);
        glTexCoord2f(0.125f, 0.375f);
    }

    template <typename Draw>
    std::vector<Polygon> Capture(Draw draw) {
        std::vector<GLfloat> buffer(1 << 17);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint used = glRenderMode(GL_RENDER);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_GE(used, 0) << "feedback buffer overflow";
        std::vector<Polygon> polygons;
        for (GLint i = 0; i < used;) {
            if (GLint(buffer[i++]) != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << buffer[i - 1];
                break;
            }
            const int count = int(buffer[i++]);
            Polygon polygon;
            for (int v = 0; v < count; ++v, i += 11) {  // x y z, r g b a, s t r q
                const GLfloat* f = &buffer[i];
                const Vec3 position{(f[0] - 400) / 80, (f[1] - 300) / 80, (1 - 2 * f[2]) * 5};
                polygon.push_back({position, f[7], f[8]});
            }
            polygons.push_back(polygon);
        }
        return polygons;
    }

    static Vec3 CurrentNormal() {
        GLfloat n[3];
        glGetFloatv(GL_CURRENT_NORMAL, n);
        return {n[0], n[1], n[2]};
    }
    static std::pair<float, float> CurrentTexCoord() {
        GLfloat t[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t);
        return {t[0], t[1]};
    }
    void ExpectNothingSent() {
        const Vec3 n = CurrentNormal();
        EXPECT_EQ(n.x, 0.25f);
        EXPECT_EQ(n.y, 0.5f);
        EXPECT_EQ(n.z, 0.75f);
        EXPECT_EQ(CurrentTexCoord(), std::make_pair(0.125f, 0.375f));
    }
};

TEST_F(MeshGl, SceneSphereArrivesAsTenStripsOfTwentyTwoVertices) {
    const std::vector<Polygon> triangles = Capture([] { DrawSphere(0.4f, 5, 10); });
    ASSERT_EQ(triangles.size(), 10u * 20);
    for (const Polygon& p : triangles) ASSERT_EQ(p.size(), 3u);
    const std::vector<Polygon> strips = Strips(triangles, 22);
    ASSERT_EQ(strips.size(), 10u);

    ExpectVertex(strips[0][0], {0, -0.4f, 0}, 0, 0);
    ExpectVertex(strips[4][2 * 5 + 1], {0, 0, -0.4f}, 0.5f, 0.5f);
    ExpectVertex(strips[5][2 * 5], {0, 0, -0.4f}, 0.5f, 0.5f);
    for (const Polygon& strip : strips) {
        EXPECT_NEAR(strip[0].s, 0, TexCoordTolerance);
        EXPECT_NEAR(strip[20].s, 1, TexCoordTolerance);
        EXPECT_LT(Length(strip[20].position - strip[0].position), PositionTolerance);
    }

    // The last vertex sent is the top pole on the seam.
    const Vec3 n = CurrentNormal();
    EXPECT_NEAR(n.x, 0, 1e-6f);
    EXPECT_NEAR(n.y, 1, 1e-6f);
    EXPECT_NEAR(n.z, 0, 1e-6f);
    ExpectTexCoord(CurrentTexCoord(), 1, 1);
}

TEST_F(MeshGl, SphereWithoutBandsSendsNothing) {
    for (int bands : {0, -2}) {
        EXPECT_TRUE(Capture([bands] { DrawSphere(0.4f, bands, 10); }).empty());
        ExpectNothingSent();
    }
}

TEST_F(MeshGl, SphereWithoutLongitudeStepsSendsOnlyTheSeamColumn) {
    for (int steps : {0, -3}) {
        // Strips of two vertices make no triangle, but the vertices do reach GL: the last
        // one is the top pole at longitude 0.
        EXPECT_TRUE(Capture([steps] { DrawSphere(0.4f, 3, steps); }).empty());
        const Vec3 n = CurrentNormal();
        EXPECT_NEAR(n.y, 1, 1e-6f);
        ExpectTexCoord(CurrentTexCoord(), 0, 1);
    }
}

TEST_F(MeshGl, SceneTorusArrivesAsTwoHundredQuads) {
    const std::vector<Polygon> quads = Quads(Capture([] { DrawTorus(10, 20); }));
    ASSERT_EQ(quads.size(), 200u);

    ExpectVertex(quads[0][0], TorusPoint(0, 10, 1, 20), 0.95f, 1);
    ExpectVertex(quads[0][1], TorusPoint(1, 10, 1, 20), 0.95f, 0.9f);
    ExpectVertex(quads[0][2], TorusPoint(1, 10, 0, 20), 1, 0.9f);
    ExpectVertex(quads[0][3], {-1, 2, 0}, 1, 1);
    ExpectVertex(quads[4 * 20][2], {1, 2, 0}, 1, 0.5f);

    for (int strip = 0; strip < 10; ++strip) {
        const Polygon& opening = quads[strip * 20];
        const Polygon& closing = quads[strip * 20 + 19];
        EXPECT_NEAR(opening[2].s, 1, TexCoordTolerance);
        EXPECT_NEAR(opening[3].s, 1, TexCoordTolerance);
        EXPECT_NEAR(closing[0].s, 0, TexCoordTolerance);
        EXPECT_NEAR(closing[1].s, 0, TexCoordTolerance);
        EXPECT_LT(Length(closing[0].position - opening[3].position), PositionTolerance);
    }

    // The last vertex sent is ring 9, point 19: an inner ring, whose normal is the mean of
    // four unit face normals.
    const float length = Length(CurrentNormal());
    EXPECT_GT(length, 0.9f);
    EXPECT_LT(length, 0.99f);
}

TEST_F(MeshGl, TorusOfTwoRingsSendsBothStrips) {
    const std::vector<Polygon> quads = Quads(Capture([] { DrawTorus(2, 20); }));
    ASSERT_EQ(quads.size(), 40u);
    ExpectVertex(quads[0][3], {-1, 2, 0}, 1, 1);
    ExpectVertex(quads[0][2], {1, 2, 0}, 1, 0.5f);
    ExpectVertex(quads[20][3], {1, 2, 0}, 1, 0.5f);
    ExpectVertex(quads[20][2], {-1, 2, 0}, 1, 0);
}

TEST_F(MeshGl, TorusWithFewerThanTwoRingsOrSegmentsSendsNothing) {
    const std::pair<int, int> counts[] = {{1, 20}, {10, 1}, {0, 0}, {-3, 5}};
    for (const auto& [rings, segments] : counts) {
        SCOPED_TRACE(::testing::Message() << rings << " x " << segments);
        EXPECT_TRUE(Capture([&] { DrawTorus(rings, segments); }).empty());
        ExpectNothingSent();
    }
}

TEST_F(MeshGl, DrawingLeavesMatricesTexturesAndEnablesAlone) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    glScalef(0.15f, 0.15f, 0.15f);
    glEnable(GL_TEXTURE_2D);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    DrawSphere(0.4f, 5, 10);
    DrawTorus(10, 20);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);

    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
    GLint mode = 0, bound = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(GLuint(bound), texture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    for (GLenum flag : {GL_LIGHTING, GL_NORMALIZE, GL_CULL_FACE, GL_BLEND, GL_DEPTH_TEST})
        EXPECT_FALSE(glIsEnabled(flag)) << flag;
    glDeleteTextures(1, &texture);
}

}  // namespace
