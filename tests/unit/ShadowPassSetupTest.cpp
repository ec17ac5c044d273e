// What the scene settles once per GL context for its shadow passes: the wrap mode the
// context's version and extensions allow, and whether VARONEL_TRACE asks for the
// elimination's lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scene/ShadowPass.h"
#include "tests/support/TestSupport.h"

namespace {

// OpenGL returns its strings as GLubyte pointers. The cast keeps a null pointer null, which the
// cases without a version or extensions need.
const GLubyte* Text(const char* text) { return reinterpret_cast<const GLubyte*>(text); }

struct WrapCase {
    const char* name;
    const char* version;
    const char* extensions;
    GLint wrap;
};

class ShadowWrapTest : public ::testing::TestWithParam<WrapCase> {};

// GL_CLAMP_TO_EDGE is part of OpenGL from 1.2 on; an older context has it only through the SGIS or
// EXT extension, and otherwise GL_CLAMP is expected.
TEST_P(ShadowWrapTest, EdgeClampWhereverTheContextHasIt) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(ShadowWrapFor(Text(c.version), Text(c.extensions)), c.wrap);
}

// Version12 passes no extension list, so the version alone must decide. An extension counts only
// as a whole word between spaces or at an end of the list: one case holds the wanted names with
// text added after or before them and must get GL_CLAMP. A null or unreadable version counts as an
// old one.
INSTANTIATE_TEST_SUITE_P(
    Contexts, ShadowWrapTest,
    ::testing::Values(
        WrapCase{"Mesa45Compatibility", "4.5 (Compatibility Profile) Mesa 22.3.6", "",
                 GL_CLAMP_TO_EDGE},
        WrapCase{"Version12", "1.2", nullptr, GL_CLAMP_TO_EDGE},
        WrapCase{"Version11WithVendorText", "1.1.0 Microsoft", "GL_EXT_bgra", GL_CLAMP},
        WrapCase{"Version11WithSgisExtension", "1.1",
                 "GL_EXT_bgra GL_SGIS_texture_edge_clamp GL_EXT_paletted_texture",
                 GL_CLAMP_TO_EDGE},
        WrapCase{"Version11WithExtExtensionLast", "1.1", "GL_EXT_bgra GL_EXT_texture_edge_clamp",
                 GL_CLAMP_TO_EDGE},
        WrapCase{"OnlyALongerNameThatContainsIt", "1.1",
                 "GL_EXT_texture_edge_clamp_plus XGL_SGIS_texture_edge_clamp", GL_CLAMP},
        WrapCase{"NoStrings", nullptr, nullptr, GL_CLAMP},
        WrapCase{"UnreadableVersion", "unknown", "", GL_CLAMP}),
    [](const auto& info) { return std::string(info.param.name); });

struct TraceCase {
    const char* name;
    const char* value;  // nullptr: unset
    bool traced;
};

class ShadowTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ShadowTraceTest, OnlyTheValueOneAsksForTheLines) {
    // Has to be in place before the call below reads the variable.
    const testing_support::ScopedEnvironment trace("VARONEL_TRACE", GetParam().value);
    EXPECT_EQ(ShadowTraceRequested(), GetParam().traced);
}

// Being set is not enough: the empty value, 0 and yes all leave the trace off.
INSTANTIATE_TEST_SUITE_P(Values, ShadowTraceTest,
                         ::testing::Values(TraceCase{"Unset", nullptr, false},
                                           TraceCase{"Empty", "", false},
                                           TraceCase{"Zero", "0", false},
                                           TraceCase{"Yes", "yes", false},
                                           TraceCase{"One", "1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
