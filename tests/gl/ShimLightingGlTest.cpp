// The browser GL layer's lighting against Mesa's: the same lights, material and normals set in
// Mesa and in the layer's arithmetic, then a lit quad drawn by Mesa and read back, every pixel
// well inside a triangle compared with the colours the layer gives the quad's corners,
// interpolated over the two triangles the layer sends (split along the 1-3 diagonal). The
// quads reach beyond the view, as the room's walls do: Mesa splits such a quad along 1-3 too
// (one wholly inside the view it splits along 0-2). Mesa's vertex colours themselves, read in
// feedback mode, are compared as well.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/web/ShimLighting.h"
#include "tests/support/TestSupport.h"

namespace {

// A level of 8-bit colour. Both sides light in single precision, but Mesa's generated vertex
// program sums the terms in its own order, takes the power of the specular term as exp2/log2
// approximations and interpolates in its rasteriser's fixed point, and each result is rounded
// to 8 bits: one level either way covers that. A wrong or missing term is far beyond it: the
// smallest the program uses, the scene ambient on its material, is 0.04 (10 levels).
constexpr int Tolerance = 1;

// Sets each piece of state in Mesa and in the layer's Lighting alike; the layer gets the
// modelview matrix Mesa has at that moment, as the browser build reads it.
class BothLightings {
public:
    glshim::Lighting shim;

    void Light(GLenum light, GLenum name, std::array<float, 4> v) {
        glLightfv(light, name, v.data());
        ASSERT_EQ(glshim::SetLight(shim, light, name, v.data(), Modelview().data()), nullptr);
    }
    void Model(GLenum name, std::array<float, 4> v) {
        glLightModelfv(name, v.data());
        ASSERT_EQ(glshim::SetLightModel(shim, name, v.data()), nullptr);
    }
    void Material(GLenum name, std::array<float, 4> v) {
        glMaterialfv(GL_FRONT, name, v.data());
        ASSERT_EQ(glshim::SetMaterial(shim, GL_FRONT, name, v.data()), nullptr);
    }
    void Enable(GLenum cap) {
        glEnable(cap);
        if (cap == GL_NORMALIZE)
            shim.normalize = true;
        else
            shim.lights[cap - GL_LIGHT0].on = true;
    }

    static std::array<float, 16> Modelview() {
        std::array<float, 16> m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }
};

struct Corner {
    std::array<float, 3> position, normal;
};

struct Case {
    const char* what;
    std::function<void(BothLightings&)> state;  // lights set under the identity modelview
    std::function<void()> modelview;             // then the quad's own modelview
    std::array<Corner, 4> quad;
};

const std::array<float, 4> Black{0, 0, 0, 1};
const std::array<float, 4> White{1, 1, 1, 1};

// The quad spans x and y from -3 to 3 at z = -3, the view from -1.2 to 1.2 (orthographic, so
// that colours interpolate linearly on the screen).
std::array<Corner, 4> FlatQuad(std::array<float, 3> normal, float z = -3) {
    return {{{{-3, -3, z}, normal}, {{3, -3, z}, normal}, {{3, 3, z}, normal},
             {{-3, 3, z}, normal}}};
}

std::vector<Case> Cases() {
    return {
        {"the program's own state: scene ambient, white material, two positional lights",
         [](BothLightings& b) {
             b.Model(GL_LIGHT_MODEL_AMBIENT, {0.2f, 0.2f, 0.2f, 1});
             b.Material(GL_AMBIENT_AND_DIFFUSE, White);
             b.Material(GL_SPECULAR, {0.9f, 0.9f, 0.9f, 1});
             b.Material(GL_SHININESS, {128, 0, 0, 0});
             for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
                 b.Light(light, GL_DIFFUSE, {0.5f, 0.5f, 0.5f, 1});
                 b.Enable(light);
             }
             b.Light(GL_LIGHT1, GL_SPECULAR, White);
             b.Light(GL_LIGHT0, GL_POSITION, {-0.5f, 0.5f, -2, 1});
             b.Light(GL_LIGHT1, GL_POSITION, {0.6f, -0.3f, -1.5f, 1});
         },
         [] {}, FlatQuad({0, 0, 1})},
        {"a coloured directional light with ambient, specular and an emissive material",
         [](BothLightings& b) {
             b.Model(GL_LIGHT_MODEL_AMBIENT, {0.1f, 0.05f, 0, 1});
             b.Material(GL_AMBIENT, {0.5f, 0.5f, 1, 1});
             b.Material(GL_DIFFUSE, {0.6f, 0.3f, 0.2f, 1});
             b.Material(GL_SPECULAR, {0.4f, 0.4f, 0.4f, 1});
             b.Material(GL_EMISSION, {0.05f, 0.1f, 0.15f, 1});
             b.Material(GL_SHININESS, {10, 0, 0, 0});
             b.Light(GL_LIGHT3, GL_AMBIENT, {0.2f, 0.1f, 0.1f, 1});
             b.Light(GL_LIGHT3, GL_DIFFUSE, {1, 0.9f, 0.6f, 1});
             b.Light(GL_LIGHT3, GL_SPECULAR, {0.8f, 0.8f, 1, 1});
             b.Light(GL_LIGHT3, GL_POSITION, {0.3f, 0.4f, 0.8f, 0});
             b.Enable(GL_LIGHT3);
         },
         [] {},
         // Normals that differ at the corners, as a mesh's do.
         {{{{-3, -3, -3}, {-0.3f, -0.3f, 0.9f}},
           {{3, -3, -3}, {0.5f, -0.2f, 0.84f}},
           {{3, 3, -3}, {0.1f, 0.6f, 0.79f}},
           {{-3, 3, -3}, {-0.6f, 0.4f, 0.69f}}}}},
        {"a positional light close to the quad and a local viewer",
         [](BothLightings& b) {
             b.Model(GL_LIGHT_MODEL_AMBIENT, Black);
             b.Model(GL_LIGHT_MODEL_LOCAL_VIEWER, {1, 0, 0, 0});
             b.Material(GL_SPECULAR, White);
             b.Material(GL_SHININESS, {5, 0, 0, 0});
             b.Light(GL_LIGHT0, GL_POSITION, {0.2f, -0.1f, -2.5f, 1});
             b.Enable(GL_LIGHT0);
         },
         [] {}, FlatQuad({0, 0, 1})},
        {"a turned and stretched modelview, normals renormalised",
         [](BothLightings& b) {
             b.Light(GL_LIGHT0, GL_POSITION, {0, 0.5f, 1, 0});
             b.Enable(GL_LIGHT0);
             b.Enable(GL_NORMALIZE);
             b.Material(GL_SPECULAR, {0.5f, 0.5f, 0.5f, 1});
             b.Material(GL_SHININESS, {20, 0, 0, 0});
         },
         [] {
             glTranslatef(0, 0, -3);
             glRotatef(25, 1, 0.5f, 0);
             glScalef(1, 0.5f, 2);
         },
         FlatQuad({0.2f, 0.4f, 2}, 0)},
        {"a stretched modelview without GL_NORMALIZE: the normal's length counts",
         [](BothLightings& b) {
             b.Light(GL_LIGHT0, GL_POSITION, {0, 0, 1, 0});
             b.Light(GL_LIGHT0, GL_DIFFUSE, {0.4f, 0.4f, 0.4f, 1});
             b.Enable(GL_LIGHT0);
         },
         [] {
             glTranslatef(0, 0, -3);
             glScalef(0.8f, 1, 0.5f);  // z halved: a normal along z doubles
         },
         FlatQuad({0, 0, 1}, 0)},
        {"lights from behind the quad and beyond the first few",
         [](BothLightings& b) {
             b.Model(GL_LIGHT_MODEL_AMBIENT, {0.3f, 0.3f, 0.3f, 1});
             b.Light(GL_LIGHT0, GL_POSITION, {0, 0, -1, 0});  // behind: no diffuse, no highlight
             b.Material(GL_SPECULAR, White);
             b.Light(GL_LIGHT7, GL_DIFFUSE, {0, 0.7f, 0.2f, 1});
             b.Light(GL_LIGHT7, GL_AMBIENT, {0.1f, 0, 0, 1});
             b.Light(GL_LIGHT7, GL_POSITION, {1, 1, -2, 1});
             b.Light(GL_LIGHT5, GL_DIFFUSE, White);  // set, never switched on
             b.Enable(GL_LIGHT0);
             b.Enable(GL_LIGHT7);
         },
         [] {}, FlatQuad({0, 0, 1})},
    };
}

class ShimLightingTest : public testing_support::GlTest {
protected:
    ShimLightingTest() : GlTest(200, 200) {}
};

// The two triangles the layer sends for a quad, as corner indexes.
constexpr int SentTriangles[2][3] = {{0, 1, 3}, {1, 2, 3}};

using Point = std::array<double, 2>;

// The barycentric weights of p in the triangle t, when p lies at least `margin` pixels inside
// each of its edges.
bool WeightsInside(const Point& p, const std::array<Point, 3>& t, double margin,
                   std::array<double, 3>& w) {
    auto cross = [](const Point& o, const Point& a, const Point& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (b[0] - o[0]) * (a[1] - o[1]);
    };
    const double area = cross(t[0], t[1], t[2]);  // twice the area, signed
    for (int k = 0; k < 3; ++k) {
        const Point& a = t[(k + 1) % 3];
        const Point& b = t[(k + 2) % 3];
        w[k] = cross(p, a, b) / area;
        if (w[k] * std::abs(area) / std::hypot(b[0] - a[0], b[1] - a[1]) < margin) return false;
    }
    return true;
}

float Channel(const glshim::Rgba& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

TEST_F(ShimLightingTest, QuadLitByMesaMatchesTheLayersVertexColours) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        glViewport(0, 0, 200, 200);
        glDisable(GL_DITHER);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.2, 1.2, -1.2, 1.2, 0.5, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Every case starts from OpenGL's initial lighting state, in Mesa and in the layer.
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
        glEnable(GL_LIGHTING);
        BothLightings both;
        c.state(both);
        c.modelview();
        const std::array<float, 16> modelview = BothLightings::Modelview();

        auto sendCorners = [&c] {
            for (const Corner& corner : c.quad) {
                glNormal3fv(corner.normal.data());
                glVertex3fv(corner.position.data());
            }
        };
        glBegin(GL_QUADS);
        sendCorners();
        glEnd();

        // The corners again as points in feedback mode, under a projection that keeps them all.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -20, 20);
        std::vector<GLfloat> feedback(64);
        glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR, feedback.data());
        glRenderMode(GL_FEEDBACK);
        glBegin(GL_POINTS);
        sendCorners();
        glEnd();
        const GLint fed = glRenderMode(GL_RENDER);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        std::vector<std::uint8_t> pixels(200 * 200 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 200, 200, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

        // The layer's colour and the window position of each corner.
        const glshim::NormalMatrix normals = glshim::NormalMatrixOf(modelview.data());
        double model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::array<glshim::Rgba, 4> colour;
        std::array<Point, 4> window;
        for (int i = 0; i < 4; ++i) {
            const Corner& corner = c.quad[i];
            colour[i] = glshim::LitColour(both.shim, modelview.data(), normals,
                                          corner.position.data(), corner.normal.data());
            // A point token, x, y, z, then r, g, b, a.
            ASSERT_EQ(fed, 4 * 8);
            const GLfloat* mesa = &feedback[8 * i + 4];
            EXPECT_NEAR(colour[i].r, mesa[0], 0.5 / 255) << "corner " << i;
            EXPECT_NEAR(colour[i].g, mesa[1], 0.5 / 255) << "corner " << i;
            EXPECT_NEAR(colour[i].b, mesa[2], 0.5 / 255) << "corner " << i;
            EXPECT_NEAR(colour[i].a, mesa[3], 0.5 / 255) << "corner " << i;
            double z;
            gluProject(corner.position[0], corner.position[1], corner.position[2], model,
                       projection, viewport, &window[i][0], &window[i][1], &z);
        }

        // Pixel centres at least two pixels inside one of the two triangles.
        int compared = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                for (const auto& t : SentTriangles) {
                    std::array<double, 3> w;
                    if (!WeightsInside({x + 0.5, y + 0.5},
                                       {window[t[0]], window[t[1]], window[t[2]]}, 2, w))
                        continue;
                    for (int k = 0; k < 3; ++k) {
                        const double expected = w[0] * Channel(colour[t[0]], k) +
                                                w[1] * Channel(colour[t[1]], k) +
                                                w[2] * Channel(colour[t[2]], k);
                        const int want = static_cast<int>(std::lround(expected * 255));
                        const int got = pixels[(static_cast<std::size_t>(y) * 200 + x) * 3 + k];
                        if (std::abs(got - want) > Tolerance) {
                            ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << k
                                          << ": Mesa " << got << ", the layer " << want;
                            return;
                        }
                    }
                    ++compared;
                }
        EXPECT_GT(compared, 200 * 200 / 5) << "the quad covers little of the window";
    }
}

}  // namespace
