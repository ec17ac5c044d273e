// The vertex streams of the sphere and the torus, recorded from the same generators the
// drawing functions walk, and compared with meshes built directly from the formulas in
// double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/MeshGeometry.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Vertex {
    Vec3 normal;
    float s = 0, t = 0;
    Vec3 position;
};

struct Batch {
    MeshPrimitive primitive;
    std::vector<Vertex> vertices;
};

// The sink handed to EmitSphere and EmitTorus: Begin opens a batch and Vertex appends to the
// latest one. End calls are counted apart from the batches, so a test can compare the two numbers
// to see that as many batches were closed as opened.
struct Recorder {
    std::vector<Batch> batches;
    int ends = 0;

    void Begin(MeshPrimitive primitive) { batches.push_back({primitive, {}}); }
    // A Begin must have come first, because back() on an empty vector is undefined behaviour.
    void Vertex(const Vec3& normal, float s, float t, const Vec3& position) {
        // The braces build the element without naming its type: inside this class the name Vertex
        // means the method, not the struct.
        batches.back().vertices.push_back({normal, s, t, position});
    }
    void End() { ++ends; }
};

struct Dvec {
    double x = 0, y = 0, z = 0;
};
Dvec operator+(Dvec a, Dvec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Dvec operator-(Dvec a, Dvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Dvec operator*(double s, Dvec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Dvec a, Dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Dvec a) { return std::sqrt(Dot(a, a)); }
Dvec Unit(Dvec a) { return (1 / Length(a)) * a; }
Dvec CrossD(Dvec a, Dvec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Widens a recorded float vector so that differences and cross products are worked out in double.
Dvec D(Vec3 v) { return {v.x, v.y, v.z}; }

// The tolerance is absolute and applies to each component. These are EXPECT checks, so one call
// can report several components that are off.
void ExpectNear(Vec3 actual, Dvec expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

void ExpectVertex(const Vertex& v, const Vertex& expected, double tolerance = 2e-6) {
    ExpectNear(v.position, D(expected.position), tolerance, "position");
    ExpectNear(v.normal, D(expected.normal), tolerance, "normal");
    EXPECT_NEAR(v.s, expected.s, tolerance) << "s";
    EXPECT_NEAR(v.t, expected.t, tolerance) << "t";
}

// Rounds a reference value to float, the type the recorder holds. The references therefore carry
// float rounding too, which the tolerances have to cover.
Vec3 F(Dvec v) { return {float(v.x), float(v.y), float(v.z)}; }

Recorder Sphere(float radius, int hemisphereBands, int longitudeSteps) {
    Recorder recorder;
    EmitSphere(radius, hemisphereBands, longitudeSteps, recorder);
    return recorder;
}

Recorder Torus(int ringCount, int segmentCount) {
    Recorder recorder;
    EmitTorus(ringCount, segmentCount, recorder);
    return recorder;
}

// --- Sphere ----------------------------------------------------------------------------------

// The sphere from its definition: band b from the bottom, column j, lower or upper edge.
std::vector<std::vector<Vertex>> ReferenceSphere(double radius, int bands, int steps) {
    std::vector<std::vector<Vertex>> strips;
    // Bands are counted per hemisphere, so there are twice as many strips, running from the bottom
    // pole to the top one.
    for (int b = 0; b < 2 * bands; ++b) {
        std::vector<Vertex> strip;
        // The last column repeats the first position with s = 1, so a strip has 2 * (steps + 1)
        // vertices: 22 for 10 steps.
        for (int j = 0; j <= steps; ++j) {
            // The lower edge comes before the upper one, which puts column j at index 2 * j for
            // the lower and 2 * j + 1 for the upper vertex.
            for (int edge = 0; edge < 2; ++edge) {
                // With 5 bands each one spans 18 degrees: b = 0, edge 0 gives -5 * 18 = -90, the
                // pole, and b = 4, edge 1 gives 0, the equator.
                const double lat = (b + edge - bands) * (Pi / 2) / bands;
                const double lon = 2 * Pi * j / steps;
                // The y axis joins the poles. Longitude 0 lies on +z and a quarter turn leads to
                // +x.
                const Dvec p{radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat),
                             radius * std::cos(lat) * std::cos(lon)};
                strip.push_back({F(Unit(p)), float(double(j) / steps),
                                 float(double(b + edge) / (2 * bands)), F(p)});
            }
        }
        strips.push_back(strip);
    }
    return strips;
}

struct SphereCase {
    float radius;
    int bands;
    int steps;
};

class SphereStream : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereStream, MatchesTheSphereOfItsDefinition) {
    const SphereCase c = GetParam();
    const Recorder r = Sphere(c.radius, c.bands, c.steps);
    const auto reference = ReferenceSphere(c.radius, c.bands, c.steps);
    // The counts are asserted before the loops because the loops index the recorded batches and
    // vertices with the sizes of the reference.
    ASSERT_EQ(r.batches.size(), reference.size());
    EXPECT_EQ(r.ends, int(reference.size()));
    for (std::size_t b = 0; b < reference.size(); ++b) {
        ASSERT_EQ(r.batches[b].primitive, MeshPrimitive::TriangleStrip);
        ASSERT_EQ(r.batches[b].vertices.size(), reference[b].size()) << "band " << b;
        for (std::size_t i = 0; i < reference[b].size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "band " << b << " vertex " << i);
            ExpectVertex(r.batches[b].vertices[i], reference[b][i]);
        }
    }
}

// The radius is not part of the test name; the index at the end keeps names distinct even if two
// cases share their band and step counts.
INSTANTIATE_TEST_SUITE_P(Arguments, SphereStream,
                         ::testing::Values(SphereCase{0.4f, 5, 10}, SphereCase{1, 1, 3},
                                           SphereCase{2, 3, 1}, SphereCase{0.5f, 2, 7}),
                         [](const auto& info) {
                             return "Bands" + std::to_string(info.param.bands) + "Steps" +
                                    std::to_string(info.param.steps) + "_" +
                                    std::to_string(info.index);
                         });

TEST(Sphere, SceneArgumentsGiveTenStripsOfTwentyTwoVertices) {
    const Recorder r = Sphere(0.4f, 5, 10);
    ASSERT_EQ(r.batches.size(), 10u);
    EXPECT_EQ(r.ends, 10);
    for (const Batch& b : r.batches) {
        EXPECT_EQ(b.primitive, MeshPrimitive::TriangleStrip);
        EXPECT_EQ(b.vertices.size(), 22u);
    }
}

TEST(Sphere, StartsAtTheBottomPoleWithZeroTextureCoordinates) {
    // The vertex is copied, since the recorder it comes from is gone at the end of this statement.
    const Vertex first = Sphere(0.4f, 5, 10).batches.front().vertices.front();
    ExpectNear(first.position, {0, -0.4, 0}, 1e-6, "position");
    ExpectNear(first.normal, {0, -1, 0}, 1e-6, "normal");
    EXPECT_NEAR(first.s, 0, 1e-7);
    EXPECT_NEAR(first.t, 0, 1e-7);
}

TEST(Sphere, EquatorPointOnMinusZIsSentByBothNeighbouringBands) {
    const Recorder r = Sphere(0.4f, 5, 10);
    // Column 5 of 10 is half a turn from +z, so it lies on -z. Its upper vertex is number 11 of
    // band 4, its lower one number 10 of band 5, and both bands must give the same t, 5 / 10.
    const Vertex asUpperOfBand4 = r.batches[4].vertices[2 * 5 + 1];
    const Vertex asLowerOfBand5 = r.batches[5].vertices[2 * 5];
    for (const Vertex& v : {asUpperOfBand4, asLowerOfBand5}) {
        ExpectNear(v.position, {0, 0, -0.4}, 1e-6, "position");
        ExpectNear(v.normal, {0, 0, -1}, 1e-6, "normal");
        EXPECT_FLOAT_EQ(v.s, 0.5f);
        EXPECT_FLOAT_EQ(v.t, 0.5f);
    }
}

TEST(Sphere, SeamColumnIsSentWithSZeroAndWithSOne) {
    // The loop binds to a data member of the temporary recorder, which keeps the whole recorder
    // alive until the loop ends.
    for (const Batch& b : Sphere(0.4f, 5, 10).batches) {
        const Vertex& first = b.vertices[0];
        // The lower vertex of column 10, at index 2 * 10. Its position may differ from column 0 by
        // rounding of the sine and cosine of a full turn, while s is compared exactly.
        const Vertex& last = b.vertices[20];
        ExpectNear(last.position, D(first.position), 1e-6, "seam position");
        EXPECT_EQ(first.s, 0.0f);
        EXPECT_EQ(last.s, 1.0f);
    }
}

TEST(Sphere, StripsWindClockwiseSeenFromOutside) {
    for (const Batch& b : Sphere(1, 5, 10).batches) {
        int clockwise = 0;
        for (std::size_t i = 0; i + 2 < b.vertices.size(); ++i) {
            // Triangle i of a strip is (i, i + 1, i + 2), with the first two swapped when i is odd.
            const bool odd = i % 2 == 1;
            const Dvec p = D(b.vertices[odd ? i + 1 : i].position);
            const Dvec q = D(b.vertices[odd ? i : i + 1].position);
            const Dvec r = D(b.vertices[i + 2].position);
            // The sphere is centred on the origin, so p + q + r points outwards. A negative
            // product means that the triangle's normal by the right-hand rule points inwards,
            // which is clockwise seen from outside.
            const double outward = Dot(CrossD(q - p, r - p), p + q + r);
            EXPECT_LE(outward, 1e-6) << "triangle " << i;  // pole triangles are degenerate
            if (outward < -1e-6) ++clockwise;
        }
        // A strip of 22 vertices has 20 triangles. In a strip touching a pole every second one has
        // two corners on the pole and no area, which leaves 10 to count; without this check a
        // strip of nothing but flat triangles would pass.
        EXPECT_GE(clockwise, 10);
    }
}

struct DegenerateSphereCase {
    int bands;
    int steps;
    std::size_t strips;
};

class SphereDegenerate : public ::testing::TestWithParam<DegenerateSphereCase> {};

// Zero or negative bands give no strips at all. Zero or negative steps still give every strip, but
// with column 0 alone: 3 bands and 0 steps make 6 strips of 2 vertices.
TEST_P(SphereDegenerate, SendsOnlyTheLongitudeZeroColumnOrNothing) {
    const DegenerateSphereCase c = GetParam();
    const Recorder r = Sphere(1, c.bands, c.steps);
    ASSERT_EQ(r.batches.size(), c.strips);
    EXPECT_EQ(r.ends, int(c.strips));
    for (std::size_t b = 0; b < r.batches.size(); ++b) {
        const auto& v = r.batches[b].vertices;
        ASSERT_EQ(v.size(), 2u);
        for (const Vertex& vertex : v) {
            // An exact comparison also rules out a NaN, which dividing column 0 by 0 steps would
            // give.
            EXPECT_EQ(vertex.s, 0.0f);
            EXPECT_NEAR(vertex.position.x, 0, 1e-7);
            // Longitude 0 is the half circle with z at or above zero; the small allowance is for
            // the poles, where z is zero up to rounding.
            EXPECT_GE(vertex.position.z, -1e-7);
        }
        EXPECT_FLOAT_EQ(v[0].t, float(b) / float(c.strips));
        EXPECT_FLOAT_EQ(v[1].t, float(b + 1) / float(c.strips));
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, SphereDegenerate,
                         ::testing::Values(DegenerateSphereCase{0, 10, 0},
                                           DegenerateSphereCase{-3, 10, 0},
                                           DegenerateSphereCase{3, 0, 6},
                                           DegenerateSphereCase{2, -4, 4}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -3 is spelled Minus3.
                             const auto spelled = [](int n) {
                                 return (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n);
                             };
                             return "Bands" + spelled(info.param.bands) + "Steps" +
                                    spelled(info.param.steps);
                         });

// --- Torus -----------------------------------------------------------------------------------

// The torus from its definition, with the whole mesh at hand rather than a rolling window.
struct ReferenceTorus {
    int rings, segments;

    // The torus lies around the x axis: a tube of radius 1 whose centre runs on a circle of radius
    // 2. Rings step around the tube by phi, segments around the axis by theta. Only k is wrapped;
    // j = rings reaches ring 0 again through a full turn of phi, equal up to rounding.
    Dvec P(int j, int k) const {
        const double phi = 2 * Pi * j / rings;
        const double theta = 2 * Pi * (k % segments) / segments;
        return {-std::cos(phi), (2 + std::sin(phi)) * std::cos(theta),
                (2 + std::sin(phi)) * std::sin(theta)};
    }
    Dvec FaceNormal(int j, int k) const {
        // Callers pass k - 1, which is -1 at point 0; adding segments first keeps the remainder
        // from being negative, so with 20 segments -1 becomes 19.
        k = (k + segments) % segments;
        // The edge along the ring crossed with the edge to the next ring, in this order, points
        // out of the tube; swapping them would turn the normal inwards.
        return Unit(CrossD(P(j, k + 1) - P(j, k), P(j + 1, k) - P(j, k)));
    }
    // The mean is not scaled back to unit length, so normals come out shorter than 1. The first
    // and last rings are not joined to each other: each has faces on one side only, and the fixed
    // vector (0, 0, -1) enters as a third term.
    Dvec VertexNormal(int j, int k) const {
        const Dvec minusZ{0, 0, -1};
        if (j == 0) return (1.0 / 3) * (FaceNormal(0, k - 1) + FaceNormal(0, k) + minusZ);
        if (j == rings)
            return (1.0 / 3) * (FaceNormal(rings - 1, k - 1) + FaceNormal(rings - 1, k) + minusZ);
        return 0.25 * (FaceNormal(j - 1, k - 1) + FaceNormal(j - 1, k) + FaceNormal(j, k - 1) +
                       FaceNormal(j, k));
    }
    // Both texture coordinates run downwards: point 1 of 20 has s = 0.95 and ring 1 of 10 has t =
    // 0.9. Point k = segments lies on point 0 but has s = 0 instead of 1.
    Vertex Corner(int j, int k) const {
        const double s = k == segments ? 0 : 1 - double(k) / segments;
        const double t = 1 - double(j) / rings;
        return {F(VertexNormal(j, k % segments)), float(s), float(t), F(P(j, k))};
    }
    std::vector<Vertex> Stream() const {
        std::vector<Vertex> stream;
        // Corners 0 and 3 of a quad lie on ring j, corners 1 and 2 on ring j + 1. Quad k of strip
        // j starts at index 4 * (j * segments + k), which the tests below rely on for picking
        // vertices.
        for (int j = 0; j < rings; ++j)
            for (int k = 0; k < segments; ++k)
                for (Vertex v : {Corner(j, k + 1), Corner(j + 1, k + 1), Corner(j + 1, k),
                                 Corner(j, k)})
                    stream.push_back(v);
        return stream;
    }
};

struct TorusCase {
    int rings;
    int segments;
};

class TorusStream : public ::testing::TestWithParam<TorusCase> {};

TEST_P(TorusStream, MatchesTheTorusOfItsDefinitionInOneQuadsBatch) {
    const TorusCase c = GetParam();
    const Recorder r = Torus(c.rings, c.segments);
    const std::vector<Vertex> reference = ReferenceTorus{c.rings, c.segments}.Stream();
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.ends, 1);
    EXPECT_EQ(r.batches[0].primitive, MeshPrimitive::Quads);
    const auto& v = r.batches[0].vertices;
    ASSERT_EQ(v.size(), reference.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Turns the flat index back into a place: with 20 segments, i = 85 is strip 85 / 80 = 1,
        // quad 21 % 20 = 1, corner 1.
        SCOPED_TRACE(::testing::Message() << "strip " << i / (4 * c.segments) << " quad "
                                          << i / 4 % c.segments << " corner " << i % 4);
        ExpectVertex(v[i], reference[i], 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, TorusStream,
                         ::testing::Values(TorusCase{10, 20}, TorusCase{2, 2}, TorusCase{2, 5},
                                           TorusCase{3, 4}, TorusCase{4, 3}, TorusCase{7, 11}),
                         [](const auto& info) {
                             return "Rings" + std::to_string(info.param.rings) + "Segments" +
                                    std::to_string(info.param.segments);
                         });

TEST(Torus, SceneArgumentsGiveEightHundredVerticesInOneBatch) {
    const Recorder r = Torus(10, 20);
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].primitive, MeshPrimitive::Quads);
    EXPECT_EQ(r.batches[0].vertices.size(), 800u);
}

TEST(Torus, FirstQuadJoinsPointsOneAndZeroOfRingsZeroAndOne) {
    const Recorder r = Torus(10, 20);
    const auto& v = r.batches.at(0).vertices;
    const ReferenceTorus torus{10, 20};
    const struct {
        int ring, point;
        float s, t;
    } corners[] = {{0, 1, 0.95f, 1}, {1, 1, 0.95f, 0.9f}, {1, 0, 1, 0.9f}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(v[i].position, torus.P(corners[i].ring, corners[i].point), 1e-6, "corner");
        EXPECT_FLOAT_EQ(v[i].s, corners[i].s);
        EXPECT_FLOAT_EQ(v[i].t, corners[i].t);
    }
    ExpectNear(v[3].position, {-1, 2, 0}, 1e-6, "ring 0 point 0");
    // Strip 5 starts at 5 * 80 and its corner 3 is ring 5, point 0. Half a turn of phi from ring 0
    // takes x from -1 to 1 at the same distance from the axis.
    ExpectNear(v[5 * 80 + 3].position, {1, 2, 0}, 1e-6, "ring 5 point 0");
}

TEST(Torus, PointZeroTakesSOneOpeningAStripAndSZeroClosingIt) {
    const Recorder r = Torus(10, 20);
    const auto& v = r.batches.at(0).vertices;
    for (int strip = 0; strip < 10; ++strip) {
        // A strip has 20 quads of 4 vertices. Strip 2 starts at 160, and its last quad, number 19,
        // at 160 + 76 = 236.
        const std::size_t first = strip * 80, last = first + 19 * 4;
        EXPECT_EQ(v[first + 2].s, 1.0f);
        EXPECT_EQ(v[first + 3].s, 1.0f);
        EXPECT_EQ(v[last + 0].s, 0.0f);
        EXPECT_EQ(v[last + 1].s, 0.0f);
        ExpectNear(v[last + 0].position, D(v[first + 3].position), 1e-6, "closing corner");
    }
}

TEST(Torus, InnerNormalsAreSlightlyShortAndSeamNormalsLeanTowardsMinusZ) {
    const Recorder r = Torus(10, 20);
    const auto& v = r.batches.at(0).vertices;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const int strip = int(i / 80), corner = int(i % 4);
        const bool onRing0 = strip == 0 && (corner == 0 || corner == 3);
        const bool onRingR = strip == 9 && (corner == 1 || corner == 2);
        const double length = Length(D(v[i].normal));
        if (onRing0 || onRingR) {
            // The two face normals here lie mostly along -x, so the fixed -z vector stands largely
            // across them and pulls the mean well below the length of an inner normal.
            EXPECT_LT(length, 0.85) << i;
        } else {
            EXPECT_GT(length, 0.9) << i;
            EXPECT_LT(length, 0.99) << i;
        }
    }
    // At point 0 the two quads beside the seam mirror each other in z, leaving the fixed
    // (0, 0, -1) as the only z part: one third of it.
    EXPECT_NEAR(v[3].normal.z, -1.0 / 3, 1e-6) << "ring 0 point 0";
    EXPECT_NEAR(v[9 * 80 + 2].normal.z, -1.0 / 3, 1e-6) << "ring 10 point 0";
}

TEST(Torus, QuadsWindCounterClockwiseAroundTheirOutwardNormal) {
    const Recorder r = Torus(10, 20);
    const auto& v = r.batches.at(0).vertices;
    const ReferenceTorus torus{10, 20};
    for (std::size_t q = 0; q < v.size(); q += 4) {
        const Dvec a = D(v[q].position), b = D(v[q + 1].position), c = D(v[q + 2].position);
        // The first three corners are enough for the direction of turning. A positive product with
        // the outward normal means counter-clockwise from outside, the opposite sense to the
        // sphere's strips.
        const Dvec winding = CrossD(b - a, c - b);
        const int strip = int(q / 80), quad = int(q / 4 % 20);
        EXPECT_GT(Dot(winding, torus.FaceNormal(strip, quad)), 0) << "quad " << q / 4;
    }
}

TEST(Torus, TwoRingsStillCloseTheTube) {
    const Recorder r = Torus(2, 20);
    const auto& v = r.batches.at(0).vertices;
    ASSERT_EQ(v.size(), 2u * 20 * 4);
    EXPECT_FLOAT_EQ(v[0].t, 1.0f);
    EXPECT_FLOAT_EQ(v[1].t, 0.5f);
    EXPECT_FLOAT_EQ(v[80 + 0].t, 0.5f);
    EXPECT_FLOAT_EQ(v[80 + 1].t, 0.0f);
    // Index 82 is corner 2 of the second strip's first quad, ring 2 at point 0; after a full turn
    // of phi it must fall on ring 0.
    ExpectNear(v[80 + 2].position, D(v[3].position), 1e-6, "ring 2 meets ring 0");
}

TEST(Torus, CountsBelowTwoSendNothing) {
    const TorusCase cases[] = {{1, 20}, {10, 1}, {0, 0}, {-2, 5}};
    for (const TorusCase c : cases) {
        Recorder r;
        // Refusal shows in the result and in the recorder, which must have received neither a
        // Begin nor an End. Each case has its own recorder, so nothing carries over.
        EXPECT_FALSE(EmitTorus(c.rings, c.segments, r));
        EXPECT_TRUE(r.batches.empty()) << c.rings << " x " << c.segments;
        EXPECT_EQ(r.ends, 0);
    }
}

}  // namespace
