// The browser GL layer's state machine on the desktop, over a sink that records what it is
// handed: the blocks it draws, how quads are split and polygons outlined, which matrices lit
// vertices are lit under, arrays read as immediate mode is, display lists run through the same
// path, and what is passed to the context, kept, or named as left out.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/web/ShimLayer.h"

namespace {

using glshim::Layer;
using glshim::SentVertex;

// One call of the sink's Draw. The vertices are copied out of the reference the layer passes, so a
// block can still be examined after later blocks have been sent.
struct Drawn {
    unsigned mode;
    std::vector<SentVertex> vertices;
};

// Plays the context's part. The vectors collect output in call order, while cull, modelview and
// projection are input that a test assigns directly and the layer reads back through Cull,
// Modelview and Projection. ClientState and Pointer are dropped, so no test can tell from this
// sink whether they were passed on.
class RecordingSink final : public glshim::Sink {
public:
    std::vector<Drawn> drawn;
    std::vector<std::array<int, 3>> arrays;  // mode, first, count
    std::vector<glshim::Rgba> colours;
    std::vector<std::pair<unsigned, bool>> capabilities;
    std::vector<std::string> leftOut;
    std::vector<std::array<float, 3>> translations;
    glshim::CullState cull;
    // Both matrices are column-major and start as the identity, so object, eye and clip
    // coordinates are the same until a test assigns another one.
    std::array<float, 16> modelview{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Draw(unsigned mode, const std::vector<SentVertex>& vertices) override {
        drawn.push_back({mode, vertices});
    }
    void DrawArrays(unsigned mode, int first, int count) override {
        // The mode is cast because the three values share one int array, which lets a test compare
        // the whole record with a braced list.
        arrays.push_back({static_cast<int>(mode), first, count});
    }
    void Colour(const glshim::Rgba& colour) override { colours.push_back(colour); }
    void Translate(float x, float y, float z) override { translations.push_back({x, y, z}); }
    void Capability(unsigned cap, bool on) override { capabilities.push_back({cap, on}); }
    void ClientState(unsigned, bool) override {}
    void Pointer(unsigned, int, unsigned, int, const void*) override {}
    glshim::CullState Cull() override { return cull; }
    void SetCull(const glshim::CullState& state) override { cull = state; }
    // Copies the matrix as it stands at the moment of the call. When the layer asks therefore
    // decides which matrix it gets, and the lighting tests depend on that.
    void Modelview(float matrix[16]) override { std::copy(modelview.begin(), modelview.end(), matrix); }
    void Projection(float matrix[16]) override {
        std::copy(projection.begin(), projection.end(), matrix);
    }
    void LeftOut(const std::string& what) override { leftOut.push_back(what); }
};

// The x coordinates of a block's vertices: the tests give each vertex its index as x.
std::vector<int> Xs(const Drawn& d) {
    std::vector<int> xs;
    // Rounds instead of truncating, so a coordinate that came out as 1.9999 still counts as 2.
    for (const SentVertex& v : d.vertices) xs.push_back(static_cast<int>(std::lround(v.x)));
    return xs;
}

// Vertices 0 .. n-1 at x = index, inside the view (|y|, |z| < 1) unless `far` lifts the last
// one beyond it.
void SendNumbered(Layer& layer, unsigned mode, int n, bool far = false) {
    layer.Begin(mode);
    // Sixteenths are exact in a float, and up to 16 vertices stay below x = 1, inside the identity
    // projection's clip volume. With `far` the last vertex gets z = 5, which is outside it.
    for (int i = 0; i < n; ++i) layer.Vertex(static_cast<float>(i) / 16, 0, far && i == n - 1 ? 5 : 0);
    layer.End();
}

// Undoes the division by 16 in the numbered vertices: x = 0.1875 is index 3. Only for blocks
// numbered that way and not translated; for whole-number x there is Xs.
std::vector<int> SentIndexes(const Drawn& d) {
    std::vector<int> indexes;
    for (const SentVertex& v : d.vertices) indexes.push_back(static_cast<int>(std::lround(v.x * 16)));
    return indexes;
}

// Vertices 0 .. n-1 of a quad array at x = index / 16, inside the view unless `far` lifts
// the last one beyond it.
void DrawNumberedArray(Layer& layer, int n, bool far) {
    // Static because VertexPointer is given the address only, and the array stays enabled in the
    // layer after this function returns. The next call refills the vector and may move it, so each
    // call sets the pointer again before drawing.
    static std::vector<float> positions;
    positions.clear();
    for (int i = 0; i < n; ++i)
        positions.insert(positions.end(), {static_cast<float>(i) / 16, 0, far && i == n - 1 ? 5.0f : 0});
    layer.ClientState(GL_VERTEX_ARRAY, true);
    // Stride 0 means tightly packed: each vertex starts three floats after the one before.
    layer.VertexPointer(3, GL_FLOAT, 0, positions.data());
    layer.DrawArrays(GL_QUADS, 0, n);
}

TEST(ShimLayer, QuadsGoOutAsTrianglesSplitAsMesaSplitsThem) {
    struct Case {
        const char* what;
        bool arrays;
        int vertices;
        bool far;
        // Indexes in the order sent, six to a quad. Quad 0 1 2 3 cut along 0-2 gives 0 1 2 and 0 2
        // 3; cut along 1-3 it gives 0 1 3 and 1 2 3. In the eight-vertex case only vertex 7 lies
        // outside, yet the first quad is cut along 1-3 too: the choice is made for the whole
        // array, not quad by quad.
        std::vector<int> sent;
    } cases[] = {
        {"arrays inside the view: along 0-2", true, 4, false, {0, 1, 2, 0, 2, 3}},
        {"arrays with a vertex beyond the view: every quad along 1-3", true, 8, true,
         {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},
        {"immediate mode, wherever it lies: along 1-3", false, 4, false, {0, 1, 3, 1, 2, 3}},
        {"the vertices past the last whole quad left out", false, 6, false, {0, 1, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sink and layer for each case, so neither enabled arrays nor recorded blocks carry
        // over to the next.
        RecordingSink sink;
        Layer layer(sink);
        layer.Enable(GL_LIGHTING);  // lit, the arrays go through the layer
        if (c.arrays)
            DrawNumberedArray(layer, c.vertices, c.far);
        else
            SendNumbered(layer, GL_QUADS, c.vertices, c.far);
        // An ASSERT, since the lines below index the first block and would read past an empty
        // vector if nothing had been drawn.
        ASSERT_EQ(sink.drawn.size(), 1u);
        EXPECT_EQ(sink.drawn[0].mode, unsigned(GL_TRIANGLES));
        EXPECT_EQ(SentIndexes(sink.drawn[0]), c.sent);
    }
    // Beyond is beyond the projection's clip volume.
    RecordingSink sink;
    Layer layer(sink);
    layer.Enable(GL_LIGHTING);
    // Element 0 scales x, so the quad's x of 5 becomes 0.5 in clip space with w = 1, which is
    // inside. Under the identity it would stay 5 and be outside.
    sink.projection[0] = 0.1f;  // x spans -10 to 10
    const float quad[] = {0, 0, 0, 5, 0, 0, 5, 1, 0, 0, 1, 0};
    layer.ClientState(GL_VERTEX_ARRAY, true);
    layer.VertexPointer(3, GL_FLOAT, 0, quad);
    layer.DrawArrays(GL_QUADS, 0, 4);
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(sink.drawn[0].vertices[2].y, 1) << "split along 0-2";
    // Too few vertices for a quad, or none at all, draw nothing.
    layer.ClientState(GL_VERTEX_ARRAY, false);
    SendNumbered(layer, GL_QUADS, 3);
    SendNumbered(layer, GL_TRIANGLES, 0);
    // Still the one block from the array above: a block without a whole primitive does not reach
    // the sink even as an empty Draw.
    EXPECT_EQ(sink.drawn.size(), 1u);
}

TEST(ShimLayer, VerticesCarryTheCurrentColourAndTextureCoordinate) {
    RecordingSink sink;
    Layer layer(sink);
    layer.Colour(0.5f, 0.25f, 1, 1);  // outside a block: the context's arrays take it as well
    ASSERT_EQ(sink.colours.size(), 1u);
    EXPECT_EQ(sink.colours[0].g, 0.25f);
    layer.TexCoord(0.75f, 0.5f);
    layer.Begin(GL_TRIANGLE_STRIP);
    layer.Vertex(0, 0, 0);
    // Set between the first and second vertex. Vertex 0 keeps red 0.5 and s 0.75, while vertices 1
    // and 2 both carry green 1, alpha 0.5 and s 1, because a value stays current until it is set
    // again.
    layer.Colour(0, 1, 0, 0.5f);
    layer.TexCoord(1, 0);
    layer.Vertex(1, 0, 0);
    layer.Vertex(2, 0, 0);
    layer.End();
    EXPECT_EQ(sink.colours.size(), 1u) << "a colour inside a block goes with the vertices only";
    ASSERT_EQ(sink.drawn.size(), 1u);
    const Drawn& d = sink.drawn[0];
    EXPECT_EQ(d.mode, unsigned(GL_TRIANGLE_STRIP));
    EXPECT_EQ(Xs(d), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(d.vertices[0].colour.r, 0.5f);
    EXPECT_EQ(d.vertices[0].s, 0.75f);
    EXPECT_EQ(d.vertices[1].colour.g, 1);
    EXPECT_EQ(d.vertices[2].colour.a, 0.5f);
    EXPECT_EQ(d.vertices[2].s, 1);
}

// A quarter turn about y, column-major: x goes to -z, z to x.
constexpr std::array<float, 16> QuarterTurn = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<float, 16> Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Light 0 alone, no ambient: a vertex's red is 0.8 (the default diffuse material) times the
// cosine between its eye normal and the light.
void OneLight(Layer& layer, RecordingSink& sink, const float* position) {
    const float black[4] = {0, 0, 0, 1};
    // Removes the global ambient term. Left at its default it would add a little red to every
    // vertex, and the expected 0.8 and 0 would no longer hold.
    layer.LightModel(GL_LIGHT_MODEL_AMBIENT, black);
    sink.modelview = QuarterTurn;
    // The modelview has to be set before this call, since the position is taken to eye space by
    // the matrix of this moment. Callers may change sink.modelview afterwards without moving the
    // light.
    layer.Light(GL_LIGHT0, GL_POSITION, position);  // (-1, 0, 0) becomes (0, 0, 1)
    layer.Enable(GL_LIGHT0);
    layer.Enable(GL_LIGHTING);
}

// Lights one point with the given normal under the given matrix and returns its red. It reads the
// last block drawn, so it can be called repeatedly on the same sink.
float LitRed(Layer& layer, RecordingSink& sink, const std::array<float, 16>& modelview,
             const float normal[3]) {
    sink.modelview = modelview;
    layer.Begin(GL_POINTS);
    layer.Normal(normal[0], normal[1], normal[2]);
    layer.Vertex(0, 0, 0);
    layer.End();
    return sink.drawn.back().vertices[0].colour.r;
}

TEST(ShimLayer, LitVerticesTakeTheModelviewOfTheirBlockAndLightsTheOneOfTheirPosition) {
    RecordingSink sink;
    Layer layer(sink);
    // The fourth component is 0, which makes this a direction and not a place, so the vertex
    // position has no influence on the cosine.
    const float west[4] = {-1, 0, 0, 0};
    OneLight(layer, sink, west);
    const float z[3] = {0, 0, 1}, minusX[3] = {-1, 0, 0};
    // The light lies along (0, 0, 1) in eye space, since it was set under the quarter turn. Under
    // the identity the normal z meets it with cosine 1, giving 0.8. Had the light been taken
    // through the block's matrix instead, it would lie along -x and this would be 0.
    EXPECT_NEAR(LitRed(layer, sink, Identity, z), 0.8f, 1e-6f) << "the light's own matrix";
    EXPECT_NEAR(LitRed(layer, sink, Identity, minusX), 0, 1e-6f);
    // The block's matrix turns the normal towards the light.
    EXPECT_NEAR(LitRed(layer, sink, QuarterTurn, minusX), 0.8f, 1e-6f) << "the block's matrix";
    // The quarter turn takes (0, 0, 1) to (1, 0, 0), at a right angle to the light, so the cosine
    // is 0.
    EXPECT_NEAR(LitRed(layer, sink, QuarterTurn, z), 0, 1e-6f);
    // Off again: the current colour.
    layer.Disable(GL_LIGHTING);
    // Red 1 is the initial white, taken as it is. A vertex that was still lit would give 0.8 here.
    EXPECT_EQ(LitRed(layer, sink, QuarterTurn, minusX), 1);
}

TEST(ShimLayer, LightingKeepsTheColourOfTheContextsArraysUntilItGoesOff) {
    RecordingSink sink;
    Layer layer(sink);
    layer.Enable(GL_LIGHTING);
    layer.Colour(0.2f, 0.4f, 0.6f, 1);
    // While lighting is on the layer holds the colour back, and Disable then hands over the latest
    // one. Without that step, unlit arrays drawn by the context afterwards would have a stale
    // colour.
    EXPECT_TRUE(sink.colours.empty());
    layer.Disable(GL_LIGHTING);
    ASSERT_EQ(sink.colours.size(), 1u);
    EXPECT_EQ(sink.colours[0].b, 0.6f);
}

// Interleaved as the program's arrays are: normal, texture coordinate, position.
struct Element {
    // Eight floats without padding, so the stride is 32 bytes, with st at byte 12 and position at
    // byte 20.
    float normal[3];
    float st[2];
    float position[3];
};

// Enables the three arrays and points them into the vector's own storage. The vector must not be
// empty, and must neither grow nor go away while arrays are still drawn from it.
void PointArrays(Layer& layer, const std::vector<Element>& elements) {
    for (unsigned array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
        layer.ClientState(array, true);
    layer.NormalPointer(GL_FLOAT, sizeof(Element), elements[0].normal);
    layer.TexCoordPointer(2, GL_FLOAT, sizeof(Element), elements[0].st);
    layer.VertexPointer(3, GL_FLOAT, sizeof(Element), elements[0].position);
}

TEST(ShimLayer, LitArraysAreDrawnAsImmediateModeUnlitOnesGoToTheContext) {
    // Each normal has length 1 (0.6 and 0.8 square to 0.36 and 0.64), so the dot product with the
    // light is the cosine itself. Position x is the element's index, which lets Xs tell which
    // elements were sent.
    const std::vector<Element> elements = {
        {{0, 0, 1}, {0, 0}, {0, 0, 0}},     {{1, 0, 0}, {1, 0}, {1, 0, 0}},
        {{0, 1, 0}, {0, 1}, {2, 0, 0}},     {{0.6f, 0, 0.8f}, {1, 1}, {3, 0, 0}},
        {{0, 0.6f, 0.8f}, {0.5f, 0.5f}, {4, 0, 0}},
    };
    RecordingSink sink;
    Layer layer(sink);
    const float west[4] = {-1, 0, 0, 0};
    OneLight(layer, sink, west);
    // OneLight leaves the quarter turn behind. The light keeps its eye-space direction (0, 0, 1),
    // and the identity leaves the normals as they are written above.
    sink.modelview = Identity;
    PointArrays(layer, elements);
    // Starts at 1 and not at 0, so that an offset ignored in any of the three arrays would show up
    // as element 0's values.
    layer.DrawArrays(GL_TRIANGLES, 1, 3);  // elements 1 to 3
    layer.Begin(GL_TRIANGLES);
    for (int i = 1; i <= 3; ++i) {
        const Element& e = elements[i];
        layer.Normal(e.normal[0], e.normal[1], e.normal[2]);
        layer.TexCoord(e.st[0], e.st[1]);
        layer.Vertex(e.position[0], e.position[1], e.position[2]);
    }
    layer.End();
    EXPECT_TRUE(sink.arrays.empty()) << "lit arrays went to the context unlit";
    ASSERT_EQ(sink.drawn.size(), 2u);
    const Drawn& fromArrays = sink.drawn[0];
    const Drawn& immediate = sink.drawn[1];
    EXPECT_EQ(Xs(fromArrays), (std::vector<int>{1, 2, 3}));
    // Exact comparison is intended: both blocks should go through the same arithmetic, so even a
    // rounding difference would mean that the two ways have parted.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fromArrays.vertices[i].colour.r, immediate.vertices[i].colour.r);
        EXPECT_EQ(fromArrays.vertices[i].s, immediate.vertices[i].s);
        EXPECT_EQ(fromArrays.vertices[i].t, immediate.vertices[i].t);
    }
    EXPECT_NEAR(fromArrays.vertices[2].colour.r, 0.8f * 0.8f, 1e-6f);  // (0.6, 0, 0.8) . z

    layer.Disable(GL_LIGHTING);
    // Unlit and filled, the call is handed on as mode, first and count, and no vertices are read
    // out. That is why drawn stays at two blocks while arrays gets its first entry.
    layer.DrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(sink.drawn.size(), 2u);
    EXPECT_EQ(sink.arrays, (std::vector<std::array<int, 3>>{{GL_TRIANGLES, 0, 3}}));
}

TEST(ShimLayer, RedirectedBlocksGoToTheTargetLitAndArraysIncluded) {
    // Declared before the layer and so destroyed after it, which keeps the pointer given to
    // RedirectBlocks valid for the layer's whole life.
    struct Target final : glshim::BlockTarget {
        std::vector<Drawn> drawn;
        void Draw(unsigned mode, const std::vector<SentVertex>& vertices) override {
            drawn.push_back({mode, vertices});
        }
    } target;
    RecordingSink sink;
    Layer layer(sink);
    const float west[4] = {-1, 0, 0, 0};
    OneLight(layer, sink, west);
    layer.RedirectBlocks(&target);
    sink.modelview = Identity;
    // Set outside a block, the normal stays current and serves all four vertices that follow.
    layer.Normal(0, 0, 1);  // towards the light
    SendNumbered(layer, GL_QUADS, 4);
    layer.Disable(GL_LIGHTING);
    const float triangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    layer.ClientState(GL_VERTEX_ARRAY, true);
    layer.VertexPointer(3, GL_FLOAT, 0, triangle);
    layer.DrawArrays(GL_TRIANGLES, 0, 3);  // unlit and filled: the context's own, but for this
    EXPECT_TRUE(sink.drawn.empty());
    EXPECT_TRUE(sink.arrays.empty());
    // The quad first, then the array. A target takes vertices only, so the layer has to read the
    // unlit array itself instead of handing the call on.
    ASSERT_EQ(target.drawn.size(), 2u);
    EXPECT_EQ(target.drawn[0].mode, unsigned(GL_TRIANGLES));
    EXPECT_EQ(SentIndexes(target.drawn[0]), (std::vector<int>{0, 1, 3, 1, 2, 3}));
    EXPECT_NEAR(target.drawn[0].vertices[0].colour.r, 0.8f, 1e-6f) << "not lit";
    EXPECT_EQ(target.drawn[1].vertices.size(), 3u);

    // Null ends the redirection. The next block goes to sink.drawn and the unlit array to
    // sink.arrays again, and the target keeps the two blocks it had.
    layer.RedirectBlocks(nullptr);
    SendNumbered(layer, GL_TRIANGLES, 3);
    layer.DrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(target.drawn.size(), 2u);
    EXPECT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(sink.arrays.size(), 1u);
}

TEST(ShimLayer, OutlinesAreTheEdgesOpenGLDraws) {
    // Each triangle or quad is outlined by itself, so an edge shared by two of them is sent twice:
    // 1-2 in the strip, 0-2 in the fan, 2-3 in the quad strip. A quad of a quad strip runs round
    // as 0 1 3 2, not in the order sent. The seventh vertex of GL_TRIANGLES completes no triangle
    // and adds no edge.
    struct Case {
        unsigned mode;
        int vertices;
        std::vector<int> edges;  // pairs of vertex indexes
    } cases[] = {
        {GL_TRIANGLES, 7, {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3}},
        {GL_QUADS, 4, {0, 1, 1, 2, 2, 3, 3, 0}},  // no diagonal
        {GL_TRIANGLE_STRIP, 4, {0, 1, 1, 2, 2, 0, 1, 2, 2, 3, 3, 1}},
        {GL_TRIANGLE_FAN, 4, {0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3, 0}},
        {GL_QUAD_STRIP, 6, {0, 1, 1, 3, 3, 2, 2, 0, 2, 3, 3, 5, 5, 4, 4, 2}},
        {GL_POLYGON, 5, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingSink sink;
        Layer layer(sink);
        layer.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        SendNumbered(layer, c.mode, c.vertices);
        ASSERT_EQ(sink.drawn.size(), 1u);
        EXPECT_EQ(sink.drawn[0].mode, unsigned(GL_LINES));
        EXPECT_EQ(SentIndexes(sink.drawn[0]), c.edges);
    }
    // Lines stay lines; arrays are outlined as well; filled again, polygons are filled.
    RecordingSink sink;
    Layer layer(sink);
    layer.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // The polygon mode has no bearing on line primitives, so the strip keeps its own mode and is
    // not turned into GL_LINES.
    SendNumbered(layer, GL_LINE_STRIP, 3);
    const std::vector<Element> triangle = {
        {{0, 0, 1}, {0, 0}, {0, 0, 0}}, {{0, 0, 1}, {0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0}, {2, 0, 0}}};
    PointArrays(layer, triangle);
    // Lighting is off here. The line mode alone is enough to make the layer read the arrays
    // instead of handing the call to the context.
    layer.DrawArrays(GL_TRIANGLES, 0, 3);
    layer.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SendNumbered(layer, GL_TRIANGLES, 3);
    ASSERT_EQ(sink.drawn.size(), 3u);
    EXPECT_EQ(sink.drawn[0].mode, unsigned(GL_LINE_STRIP));
    EXPECT_EQ(sink.drawn[1].mode, unsigned(GL_LINES));
    EXPECT_EQ(Xs(sink.drawn[1]), (std::vector<int>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(sink.drawn[2].mode, unsigned(GL_TRIANGLES));
    EXPECT_TRUE(sink.arrays.empty());
}

TEST(ShimLayer, PolygonAttributesComeBackWithThePolygonMode) {
    RecordingSink sink;
    Layer layer(sink);
    layer.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Set in the sink behind the layer's back: the layer has to ask for the cull state when it
    // pushes, while the polygon mode is its own.
    sink.cull = {true, GL_FRONT, GL_CW};
    layer.PushAttrib(GL_POLYGON_BIT);
    // Both halves are changed after the push, so that values merely left alone could not pass for
    // restored ones.
    sink.cull = {};
    layer.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    layer.PopAttrib();
    EXPECT_TRUE(sink.cull.cull);
    EXPECT_EQ(sink.cull.cullFace, unsigned(GL_FRONT));
    EXPECT_EQ(sink.cull.frontFace, unsigned(GL_CW));
    SendNumbered(layer, GL_TRIANGLES, 3);
    EXPECT_EQ(sink.drawn.back().mode, unsigned(GL_LINES)) << "filled after the pop";
    layer.PopAttrib();  // nothing pushed: nothing changes
    EXPECT_TRUE(sink.cull.cull);
    EXPECT_TRUE(sink.leftOut.empty());
}

TEST(ShimLayer, DisplayListsRunThroughTheSamePath) {
    RecordingSink sink;
    Layer layer(sink);
    // The names are consecutive, so the second list is `list + 1`, and offsets from a list base
    // reach both.
    const unsigned list = layer.GenLists(2);
    layer.NewList(list, GL_COMPILE);
    SendNumbered(layer, GL_QUADS, 4);
    layer.Enable(GL_TEXTURE_2D);  // not in a list: named, left out
    // Repeated on purpose: the same omission is reported once, so leftOut holds a single entry
    // below.
    layer.Enable(GL_TEXTURE_2D);
    layer.EndList();
    EXPECT_TRUE(sink.drawn.empty()) << "GL_COMPILE drew";
    EXPECT_TRUE(sink.capabilities.empty());
    EXPECT_EQ(sink.leftOut, (std::vector<std::string>{"glEnable inside glNewList"}));

    layer.NewList(list + 1, GL_COMPILE_AND_EXECUTE);
    layer.Colour(0, 1, 0, 1);
    layer.EndList();
    EXPECT_EQ(sink.colours.size(), 1u) << "GL_COMPILE_AND_EXECUTE did not run the colour";

    // The list is lit and outlined when it runs, as the state then is.
    const float west[4] = {-1, 0, 0, 0};
    OneLight(layer, sink, west);
    sink.modelview = Identity;  // the current normal, (0, 0, 1), faces the light
    layer.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // The offsets are added to the list base. Offset 0 draws the quad and offset 1 sets the
    // colour; offset 7 names a list that was never made, and it is passed over.
    const unsigned char offsets[] = {0, 1, 7};
    layer.ListBase(list);
    layer.CallLists(3, GL_UNSIGNED_BYTE, offsets);
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(sink.drawn[0].mode, unsigned(GL_LINES));
    // Four edges of two vertices each. Recorded as finished triangles, the quad would have come
    // out as six vertices, or with its diagonal drawn.
    EXPECT_EQ(sink.drawn[0].vertices.size(), 8u);
    EXPECT_NEAR(sink.drawn[0].vertices[0].colour.r, 0.8f, 1e-6f);
    EXPECT_TRUE(layer.IsList(list));
    layer.DeleteLists(list, 2);
    EXPECT_FALSE(layer.IsList(list));
}

TEST(ShimLayer, ALineOfListsGoesOutAsOneBlockMovedByItsTranslations) {
    RecordingSink sink;
    Layer layer(sink);
    // As the font's lists: a quad (vertices 0 to 3 at x = index / 16), then a step right.
    const unsigned base = layer.GenLists(3);
    // Two equal lists, so that the run below joins blocks from different lists as well as from one
    // list called twice.
    for (unsigned list = base; list < base + 2; ++list) {
        layer.NewList(list, GL_COMPILE);
        SendNumbered(layer, GL_QUADS, 4);
        layer.Translate(1, 0, 0);
        layer.EndList();
    }
    layer.NewList(base + 2, GL_COMPILE);  // a strip: not joined, drawn in its place
    SendNumbered(layer, GL_TRIANGLE_STRIP, 3);
    layer.EndList();
    layer.ListBase(base);
    // The steps add up along the line: quads at x = 0, 1 and 2, the strip at 3, which itself makes
    // no step, and the last quad at 3 again, ending at 4. The strip splits the quads into two
    // blocks, since joining across it would change the drawing order.
    const unsigned char line[] = {0, 1, 0, 2, 1};
    layer.CallLists(5, GL_UNSIGNED_BYTE, line);
    ASSERT_EQ(sink.drawn.size(), 3u);
    EXPECT_EQ(sink.drawn[0].mode, unsigned(GL_TRIANGLES));
    ASSERT_EQ(sink.drawn[0].vertices.size(), 18u) << "three quads in one block";
    for (int quad = 0; quad < 3; ++quad) {
        SCOPED_TRACE(quad);
        // Six vertices to a quad. The first is index 0, at x = quad; the third is index 3, because
        // immediate quads are cut along 1-3, and lies 3/16 further on. The layer has already added
        // the steps to the vertices.
        EXPECT_FLOAT_EQ(sink.drawn[0].vertices[6 * quad].x, quad + 0.0f);
        EXPECT_FLOAT_EQ(sink.drawn[0].vertices[6 * quad + 2].x, quad + 3.0f / 16);
    }
    EXPECT_EQ(sink.drawn[1].mode, unsigned(GL_TRIANGLE_STRIP));
    EXPECT_FLOAT_EQ(sink.drawn[1].vertices[0].x, 3);
    EXPECT_EQ(sink.drawn[2].vertices.size(), 6u);
    EXPECT_FLOAT_EQ(sink.drawn[2].vertices[0].x, 3);
    EXPECT_EQ(sink.translations, (std::vector<std::array<float, 3>>{{4, 0, 0}}))
        << "the run's translation, once, after it";
    // Outside a run a list's translation reaches the context at once.
    layer.CallList(base);
    EXPECT_EQ(sink.translations.size(), 2u);
    EXPECT_EQ(sink.drawn.size(), 4u);
}

TEST(ShimLayer, CapabilitiesArePassedOnKeptOrNamedAsLeftOut) {
    RecordingSink sink;
    Layer layer(sink);
    layer.Enable(GL_TEXTURE_2D);
    layer.Enable(GL_BLEND);
    layer.Enable(GL_LIGHTING);
    layer.Enable(GL_LIGHT3);
    layer.Enable(GL_NORMALIZE);
    layer.Enable(GL_COLOR_MATERIAL);
    layer.Enable(GL_COLOR_MATERIAL);
    layer.Disable(GL_FOG);  // off, where it starts: nothing to say
    // Lighting, the light and normalizing are missing here because the layer keeps them for its
    // own arithmetic. Colour material is neither passed on nor kept, and is named once although it
    // was enabled twice.
    EXPECT_EQ(sink.capabilities,
              (std::vector<std::pair<unsigned, bool>>{{GL_TEXTURE_2D, true}, {GL_BLEND, true}}));
    EXPECT_EQ(sink.leftOut, (std::vector<std::string>{"glEnable(GL_COLOR_MATERIAL)"}));
    bool on = false;
    // The return value says whether the layer can answer at all, and `on` receives the state.
    // Texturing is both passed on and remembered, unlike blending, which the layer does not answer
    // for.
    for (unsigned cap : {GL_TEXTURE_2D, GL_LIGHTING, GL_LIGHT3, GL_NORMALIZE}) {
        EXPECT_TRUE(layer.IsEnabled(cap, on) && on) << cap;
    }
    // A light that was never touched is still the layer's to answer for, and it is off.
    EXPECT_TRUE(layer.IsEnabled(GL_LIGHT2, on));
    EXPECT_FALSE(on);
    EXPECT_FALSE(layer.IsEnabled(GL_BLEND, on)) << "the context answers for what it keeps";
    layer.Disable(GL_TEXTURE_2D);
    EXPECT_TRUE(layer.IsEnabled(GL_TEXTURE_2D, on));
    EXPECT_FALSE(on);
}

TEST(ShimLayer, AnswersTheCurrentColourAndThePolygonMode) {
    RecordingSink sink;
    Layer layer(sink);
    // Starts at -1, which no colour here uses, so a component the query failed to write would
    // show.
    float values[4] = {-1, -1, -1, -1};
    // Query returns how many values it wrote; 0 means that the state is not the layer's and the
    // context has to be asked.
    ASSERT_EQ(layer.Query(GL_CURRENT_COLOR, values), 4);
    EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{1, 1, 1, 1}));
    layer.Enable(GL_LIGHTING);
    layer.Colour(0.5f, 0.25f, 0, 1);  // kept under lighting, the current colour all the same
    layer.Query(GL_CURRENT_COLOR, values);
    EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0.5f, 0.25f, 0, 1}));
    // Two values, the front mode and the back mode.
    ASSERT_EQ(layer.Query(GL_POLYGON_MODE, values), 2);
    EXPECT_EQ(values[0], GL_FILL);
    layer.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    layer.Query(GL_POLYGON_MODE, values);
    EXPECT_EQ(values[0], GL_LINE);
    EXPECT_EQ(values[1], GL_LINE);
    EXPECT_EQ(layer.Query(GL_MODELVIEW_MATRIX, values), 0) << "the context's to answer";
}

TEST(ShimLayer, ArraysItCannotReadAreNamedAndNotDrawn) {
    const double positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    RecordingSink sink;
    Layer layer(sink);
    // Lighting forces the layer to read the positions itself; unlit and filled, the call would go
    // to the context whatever the type.
    layer.Enable(GL_LIGHTING);
    layer.ClientState(GL_VERTEX_ARRAY, true);
    layer.VertexPointer(3, GL_DOUBLE, 0, positions);
    layer.DrawArrays(GL_TRIANGLES, 0, 3);
    // The second call fails in the same way but is not reported again, so a loop that draws every
    // frame does not flood the log.
    layer.DrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_TRUE(sink.drawn.empty());
    EXPECT_TRUE(sink.arrays.empty());
    ASSERT_EQ(sink.leftOut.size(), 1u);
    EXPECT_NE(sink.leftOut[0].find("vertex arrays"), std::string::npos) << sink.leftOut[0];
}

}  // namespace
