// The context's table read from its strings, without a context: the version numbers of
// desktop, ES and browser strings, the extension list's whole-word matches, the answers the
// program's features turn on, and which entry points go where.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/gl/GlCapabilities.h"

namespace {

// GL_VERSION and GL_SHADING_LANGUAGE_VERSION are read alike: each case is tried in both.
TEST(GlCapabilities, ReadsTheVersionOfDesktopEsAndBrowserStrings) {
    // The expected number is the major part times 100 plus the minor digits read as a whole
    // number, so "2.1" gives 201 while "1.20" gives 120 and "4.50" gives 450. A version threshold
    // for OpenGL and one for GLSL are therefore on different scales: 2.1 is 201, not 210.
    struct Case {
        const char* text;
        int number;
        bool es;
        const char* shown;
    };
    // For ES the shown text starts at "OpenGL ES" wherever that stands and ends with the number
    // after it, so the leading 1.0 of "WebGL 1.0 (OpenGL ES 2.0 Chromium)" is passed over and 200
    // is read. A number needs digits on both sides of the point; without one the number is 0, and
    // a desktop string is shown up to its first space.
    const Case cases[] = {
        {nullptr, 0, false, "none"},
        {"", 0, false, ""},
        {"2.1 Mesa 22.3.6", 201, false, "2.1"},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 405, false, "4.5"},
        {"1.1.0 Microsoft Corporation", 101, false, "1.1.0"},
        {"1.20", 120, false, "1.20"},
        {"4.50", 450, false, "4.50"},
        {"3.3.0 NVIDIA 535.54", 303, false, "3.3.0"},
        {"OpenGL ES 3.0 WebGL 2.0", 300, true, "OpenGL ES 3.0"},
        {"OpenGL ES 2.0 (WebGL 1.0 (OpenGL ES 2.0 Chromium))", 200, true, "OpenGL ES 2.0"},
        {"WebGL 1.0 (OpenGL ES 2.0 Chromium)", 200, true, "OpenGL ES 2.0"},
        {"OpenGL ES-CM 1.1", 101, true, "OpenGL ES-CM 1.1"},
        {"OpenGL ES GLSL ES 1.00 (WebGL GLSL ES 1.0)", 100, true, "OpenGL ES GLSL ES 1.00"},
        {"OpenGL ES", 0, true, "OpenGL ES"},
        // No number where one belongs.
        {"unknown", 0, false, "unknown"},
        {"not a version 2.1", 0, false, "not"},
        {"3", 0, false, "3"},
        {"3. Mesa", 0, false, "3."},
        {".5", 0, false, ".5"},
        {"x2.1", 0, false, "x2.1"},
        {"OpenGL ES x.y", 0, true, "OpenGL ES x.y"},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so the null case gets a word of its
        // own for the failure message.
        const std::string label = c.text != nullptr ? c.text : "null";
        // The braces hold the version, the GLSL version and the extension list, in that order. The
        // other two stay null, so that what is checked can come from this text alone.
        const GlCapabilities version = GlCapabilities::Parse({c.text, nullptr, nullptr}, nullptr);
        EXPECT_EQ(version.version, c.number) << label;
        EXPECT_EQ(version.es, c.es) << label;
        EXPECT_EQ(version.versionText, c.shown) << label;
        // The same text now stands in the second place and has to come out the same in the glsl
        // fields.
        const GlCapabilities glsl = GlCapabilities::Parse({nullptr, c.text, nullptr}, nullptr);
        EXPECT_EQ(glsl.glslVersion, c.number) << label;
        EXPECT_EQ(glsl.glslEs, c.es) << label;
        EXPECT_EQ(glsl.glslVersionText, c.shown) << label;
    }
}

// A plain substring search would pass the first rows and fail the later ones: a hit counts when it
// is bounded by spaces or by the ends of the list.
TEST(GlCapabilities, FindsAnExtensionOnlyAsAWholeWord) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    // The order matters to the rows below, which look for the first, the middle and the last name
    // of this one list.
    const char* const list = "GL_ARB_multitexture GL_EXT_bgra GL_EXT_texture_edge_clamp";
    // In "GL_EXT_bgra_x GL_EXT_bgra" the first hit is only the start of a longer name, so the
    // search has to go on behind it. A name with a space in it is refused although the list
    // contains that very text, and so is the empty name, which a substring search would find at
    // position 0.
    const Case cases[] = {
        {list, "GL_ARB_multitexture", true},        // first
        {list, "GL_EXT_bgra", true},                // between two
        {list, "GL_EXT_texture_edge_clamp", true},  // last
        {list, "GL_EXT_bgr", false},                // the start of a longer name
        {list, "EXT_bgra", false},                  // the end of one
        {list, "GL_EXT_bgra GL_EXT_texture", false},
        {"GL_EXT_bgra_x GL_EXT_bgra", "GL_EXT_bgra", true},  // after a longer one
        {"GL_EXT_bgra  GL_ARB_x ", "GL_ARB_x", true},        // doubled and trailing spaces
        {list, "", false},
        {"", "GL_EXT_bgra", false},
        {nullptr, "GL_EXT_bgra", false},
    };
    for (const Case& c : cases) {
        // A null list, as in the last row, must read as a list without extensions.
        const GlCapabilities gl = GlCapabilities::Parse({nullptr, nullptr, c.list}, nullptr);
        EXPECT_EQ(gl.HasExtension(c.name), c.found)
            << "\"" << c.name << "\" in \"" << (c.list ? c.list : "null") << "\"";
    }
}

// What each feature is told of a context. Version thresholds are desktop OpenGL's: an ES
// context counts by its extensions alone.
TEST(GlCapabilities, AnswersWhatTheContextHas) {
    struct Case {
        const char* version;
        const char* glsl;
        const char* extensions;
        // Expected from version 1.2 on, or on 1.1 with either the SGIS or the EXT extension.
        bool edgeClamp;
        // Expected from version 3.0 on, or earlier with the ARB or the EXT framebuffer extension;
        // 2.0 with an empty list has none.
        bool framebuffers;
        // What is appended to the framebuffer function names. It is "EXT" where the EXT extension
        // is what supplies the feature; version 3.0 and the ARB extension use the plain names, and
        // without framebuffers it is empty, not null.
        const char* suffix;
        // Comes with version 3.0 or GL_ARB_framebuffer_object, but GL_EXT_framebuffer_object needs
        // GL_EXT_packed_depth_stencil beside it.
        bool packedDepthStencil;
        // Both numbers count: 1.5 with GLSL 1.20 is refused for its version, 2.0 with 1.10 for its
        // GLSL, and 2.1 with a null GLSL string as well.
        bool glsl120;
        // The two 3.0 rows differ in GLSL alone: 1.30 is enough, 1.20 is not.
        bool depthCubeMaps;
        // Below 3.0 this takes GL_ARB_texture_float and GL_ARB_texture_rg together; the 2.1 row
        // with the first alone expects false.
        bool floatTextures;
        // Expected at 3.3 or with GL_ARB_timer_query; the 3.0 rows, which list no extensions, have
        // none.
        bool timerQuery;
    };
    // Some rows hold near misses, such as GL_ARB_timer_query2 or XGL_SGIS_texture_edge_clamp,
    // which must switch nothing on. "4.x" reads as version 0, so even with GLSL 4.50 it meets no
    // threshold.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "4.50", "", true, true, "", true, true, true,
         true, true},
        {"3.3", "3.30", nullptr, true, true, "", true, true, true, true, true},
        {"3.0 Mesa", "1.30", nullptr, true, true, "", true, true, true, true, false},
        {"3.0 Mesa", "1.20", nullptr, true, true, "", true, true, false, true, false},
        {"2.1 Mesa 22.3.6", "1.20",
         "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil GL_ARB_texture_float "
         "GL_ARB_texture_rg",
         true, true, "EXT", true, true, false, true, false},
        {"2.1", "1.20", "GL_EXT_framebuffer_object GL_ARB_texture_float", true, true, "EXT",
         false, true, false, false, false},
        {"2.1 Mesa", nullptr, "GL_ARB_multitexture GL_ARB_framebuffer_object GL_ARB_timer_query",
         true, true, "", true, false, false, false, true},
        {"2.0", "1.10", "", true, false, "", false, false, false, false, false},
        {"1.5", "1.20", "", true, false, "", false, false, false, false, false},
        {"1.2", nullptr, nullptr, true, false, "", false, false, false, false, false},
        {"1.1.0", nullptr, "GL_EXT_bgra GL_SGIS_texture_edge_clamp GL_EXT_paletted_texture", true,
         false, "", false, false, false, false, false},
        {"1.1", nullptr, "GL_EXT_bgra GL_EXT_texture_edge_clamp", true, false, "", false, false,
         false, false, false},
        {"1.1.0", nullptr,
         "GL_EXT_framebuffer_objects GL_ARB_framebuffer_object_x GL_EXT_texture_edge_clamp_plus "
         "XGL_SGIS_texture_edge_clamp GL_ARB_timer_query2",
         false, false, "", false, false, false, false, false},
        {nullptr, nullptr, nullptr, false, false, "", false, false, false, false, false},
        {"not a version", "1.20", "GL_EXT_framebuffer_blit", false, false, "", false, false,
         false, false, false},
        {"4.x", "4.50", "", false, false, "", false, false, false, false, false},
        // The browser's: ES by number, judged by the GL 1.1 layer's extension list.
        {"OpenGL ES 3.0 WebGL 2.0", "OpenGL ES GLSL ES 3.00",
         "GL_OES_texture_float GL_EXT_framebuffer_object", false, true, "EXT", false, false,
         false, false, false},
        {"OpenGL ES 2.0 (WebGL 1.0)", "OpenGL ES GLSL ES 1.00", "", false, false, "", false,
         false, false, false, false},
    };
    for (const Case& c : cases) {
        const GlCapabilities gl = GlCapabilities::Parse({c.version, c.glsl, c.extensions}, nullptr);
        // The rows have no names, so a failure is traced by the three strings it came from, with
        // "null" in place of a null pointer.
        SCOPED_TRACE(std::string(c.version ? c.version : "null") + " / " +
                     (c.glsl ? c.glsl : "null") + " / " + (c.extensions ? c.extensions : "null"));
        EXPECT_EQ(gl.hasEdgeClamp, c.edgeClamp);
        EXPECT_EQ(gl.hasFramebuffers, c.framebuffers);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(gl.framebufferSuffix, c.suffix);
        EXPECT_EQ(gl.hasPackedDepthStencil, c.packedDepthStencil);
        EXPECT_EQ(gl.hasGlsl120, c.glsl120);
        EXPECT_EQ(gl.hasDepthCubeMaps, c.depthCubeMaps);
        EXPECT_EQ(gl.hasFloatTextures, c.floatTextures);
        EXPECT_EQ(gl.hasTimerQuery, c.timerQuery);
    }
}

// Grey one-channel textures need both a renderable red format and the swizzle, from the
// version or the extensions, on desktop OpenGL.
TEST(GlCapabilities, GreyTexturesNeedARedFormatAndTheSwizzle) {
    // Version 3.3 brings both halves. Version 3.0 brings the red format but still needs a swizzle
    // extension, ARB or EXT, and 2.1 needs one extension for each half: two swizzle extensions do
    // not make up for the missing format.
    const struct {
        const char* version;
        const char* extensions;
        bool grey;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", true},
        {"3.3", nullptr, true},
        {"3.0 Mesa", "", false},
        {"3.0 Mesa", "GL_ARB_texture_swizzle", true},
        {"3.0 Mesa", "GL_EXT_texture_swizzle", true},
        {"2.1", "GL_ARB_texture_rg GL_ARB_texture_swizzle", true},
        {"2.1", "GL_ARB_texture_rg", false},
        {"2.1", "GL_ARB_texture_swizzle GL_EXT_texture_swizzle", false},
        {"OpenGL ES 3.0 WebGL 2.0", "GL_ARB_texture_rg GL_ARB_texture_swizzle", false},
    };
    for (const auto& c : cases) {
        // GLSL stays at 1.20 in all rows, so the answer can differ only by version and extensions.
        const GlCapabilities gl = GlCapabilities::Parse({c.version, "1.20", c.extensions}, nullptr);
        EXPECT_EQ(gl.hasGreyTextures, c.grey)
            << c.version << " / " << (c.extensions ? c.extensions : "null");
    }
}

// A driver that knows some names: each one it knows at an address of its own. It notes every
// name it is asked for.
class FakeDriver {
public:
    // The i-th name gets the address of the i-th byte of storage_, so there may be at most 128
    // names; AllNames gives 41. The addresses point into this very object, so a copy of it would
    // still hand out the original's.
    explicit FakeDriver(std::vector<std::string> names) {
        for (std::size_t i = 0; i < names.size(); ++i) addresses_[names[i]] = &storage_[i];
    }
    // Leaves no trace in asked, so a test can work out the address it expects without disturbing
    // the record of what Parse asked for.
    void* Address(const std::string& name) const {
        const auto found = addresses_.find(name);
        return found != addresses_.end() ? found->second : nullptr;
    }
    // The returned function holds a pointer to this driver, which must outlive it. A name is noted
    // before it is looked up, so names the driver does not know are recorded too.
    GlCapabilities::Lookup Lookup() {
        return [this](const char* name) {
            asked.insert(name);
            return Address(name);
        };
    }
    std::set<std::string> asked;

private:
    // These bytes are never read or called; they exist so that each name has a different non-null
    // address.
    char storage_[128] = {};
    std::map<std::string, void*> addresses_;
};

const std::vector<std::string> GlslNames = {
    "glCreateShader",  "glShaderSource",      "glCompileShader",      "glGetShaderiv",
    "glGetShaderInfoLog", "glDeleteShader",   "glCreateProgram",      "glAttachShader",
    "glLinkProgram",   "glGetProgramiv",      "glGetProgramInfoLog",  "glDeleteProgram",
    "glUseProgram",    "glGetUniformLocation", "glUniform1i",         "glUniform1f",
    "glUniform1fv",    "glUniform2fv",        "glUniform3fv",         "glUniformMatrix4fv"};
// Without suffix: AllNames appends one, and the missing-name test asks for both spellings.
const std::vector<std::string> FramebufferNames = {
    "glGenFramebuffers",     "glDeleteFramebuffers",     "glBindFramebuffer",
    "glFramebufferTexture2D", "glCheckFramebufferStatus", "glGenRenderbuffers",
    "glDeleteRenderbuffers", "glBindRenderbuffer",       "glRenderbufferStorage",
    "glFramebufferRenderbuffer"};
const std::vector<std::string> TimerNames = {"glGenQueries", "glDeleteQueries", "glBeginQuery",
                                             "glEndQuery", "glGetQueryObjectui64v"};

// The suffix goes on the framebuffer names alone. The order of the result is of no importance,
// since FakeDriver keeps the names in a map.
std::vector<std::string> AllNames(const char* framebufferSuffix) {
    std::vector<std::string> names = GlslNames;
    names.insert(names.end(), {"glActiveTexture", "glGenBuffers", "glDeleteBuffers",
                               "glBindBuffer", "glBufferData", "glBlendColor"});
    for (const std::string& name : FramebufferNames) names.push_back(name + framebufferSuffix);
    names.insert(names.end(), TimerNames.begin(), TimerNames.end());
    return names;
}

// Takes a pointer to a function of whatever signature and turns it into a void*, so that the slots
// can stand in one array and be compared with the driver's addresses. A null slot stays null.
template <typename Function>
void* Address(Function* function) {
    return reinterpret_cast<void*>(function);
}

// Every entry point in its own slot, found under its own name (the framebuffer ones under the
// suffix the context's framebuffer objects give them).
TEST(GlCapabilities, PutsEachEntryPointWhereItsNameBelongs) {
    for (const char* suffix : {"", "EXT"}) {
        SCOPED_TRACE(std::string("suffix \"") + suffix + "\"");
        FakeDriver driver(AllNames(suffix));
        // 4.5 has framebuffer objects of its own and 2.1 gets them from the extension. The
        // extension is listed in both rounds, so the first one also shows that the plain names
        // win: its driver knows no EXT names, and asking for them would leave the slots null.
        const char* version = *suffix == '\0' ? "4.5 Mesa" : "2.1 Mesa";
        const GlCapabilities gl =
            GlCapabilities::Parse({version, "1.20", "GL_EXT_framebuffer_object"}, driver.Lookup());
        const std::string s = suffix;
        // A slot that has no row here is not checked, so a new entry point needs one, and its name
        // has to be in AllNames as well.
        const std::pair<std::string, void*> slots[] = {
            {"glCreateShader", Address(gl.createShader)},
            {"glShaderSource", Address(gl.shaderSource)},
            {"glCompileShader", Address(gl.compileShader)},
            {"glGetShaderiv", Address(gl.getShaderiv)},
            {"glGetShaderInfoLog", Address(gl.getShaderInfoLog)},
            {"glDeleteShader", Address(gl.deleteShader)},
            {"glCreateProgram", Address(gl.createProgram)},
            {"glAttachShader", Address(gl.attachShader)},
            {"glLinkProgram", Address(gl.linkProgram)},
            {"glGetProgramiv", Address(gl.getProgramiv)},
            {"glGetProgramInfoLog", Address(gl.getProgramInfoLog)},
            {"glDeleteProgram", Address(gl.deleteProgram)},
            {"glUseProgram", Address(gl.useProgram)},
            {"glGetUniformLocation", Address(gl.getUniformLocation)},
            {"glUniform1i", Address(gl.uniform1i)},
            {"glUniform1f", Address(gl.uniform1f)},
            {"glUniform1fv", Address(gl.uniform1fv)},
            {"glUniform2fv", Address(gl.uniform2fv)},
            {"glUniform3fv", Address(gl.uniform3fv)},
            {"glUniformMatrix4fv", Address(gl.uniformMatrix4fv)},
            {"glActiveTexture", Address(gl.activeTexture)},
            {"glGenBuffers", Address(gl.genBuffers)},
            {"glDeleteBuffers", Address(gl.deleteBuffers)},
            {"glBindBuffer", Address(gl.bindBuffer)},
            {"glBufferData", Address(gl.bufferData)},
            {"glGenFramebuffers" + s, Address(gl.genFramebuffers)},
            {"glDeleteFramebuffers" + s, Address(gl.deleteFramebuffers)},
            {"glBindFramebuffer" + s, Address(gl.bindFramebuffer)},
            {"glFramebufferTexture2D" + s, Address(gl.framebufferTexture2D)},
            {"glCheckFramebufferStatus" + s, Address(gl.checkFramebufferStatus)},
            {"glGenRenderbuffers" + s, Address(gl.genRenderbuffers)},
            {"glDeleteRenderbuffers" + s, Address(gl.deleteRenderbuffers)},
            {"glBindRenderbuffer" + s, Address(gl.bindRenderbuffer)},
            {"glRenderbufferStorage" + s, Address(gl.renderbufferStorage)},
            {"glFramebufferRenderbuffer" + s, Address(gl.framebufferRenderbuffer)},
            {"glBlendColor", Address(gl.blendColor)},
            {"glGenQueries", Address(gl.genQueries)},
            {"glDeleteQueries", Address(gl.deleteQueries)},
            {"glBeginQuery", Address(gl.beginQuery)},
            {"glEndQuery", Address(gl.endQuery)},
            {"glGetQueryObjectui64v", Address(gl.getQueryObjectui64v)},
        };
        for (const auto& [name, slot] : slots) {
            if (std::find(TimerNames.begin(), TimerNames.end(), name) != TimerNames.end()) {
                // Timer queries only where the context has them: OpenGL 3.3 here, not 2.1.
                EXPECT_EQ(slot, gl.hasTimerQuery ? driver.Address(name) : nullptr) << name;
                continue;
            }
            // Without this a name misspelled in the rows above would be unknown to the driver, and
            // a slot left null would then compare equal to it and pass.
            ASSERT_NE(driver.Address(name), nullptr) << name;
            EXPECT_EQ(slot, driver.Address(name)) << name;
        }
        // An empty string means that nothing is missing. On 2.1 this holds for the timer group
        // too, because it is not looked up there.
        for (const std::string* missing :
             {&gl.missingGlsl, &gl.missingActiveTexture, &gl.missingBuffers,
              &gl.missingFramebuffers, &gl.missingBlendColor, &gl.missingTimerQuery})
            EXPECT_EQ(*missing, "");
    }
}

// Each group names the first entry point the context lacks, in the order the group is looked
// up; the framebuffer and timer groups are not looked up at all without the feature.
TEST(GlCapabilities, NamesTheFirstEntryPointMissingFromEachGroup) {
    struct Case {
        const char* name;
        const char* version;
        const char* extensions;
        std::vector<std::string> left_out;  // from all the core names
        // One expected name for each group, empty where nothing is to be reported.
        std::string glsl, activeTexture, buffers, framebuffers, blendColor, timerQuery;
    };
    // In FirstOfSeveral the left-out names are deliberately not in lookup order: glUniform2fv is
    // listed first, but glUseProgram is looked up earlier and is the one reported.
    const Case cases[] = {
        {"AllThere", "4.5", "", {}, "", "", "", "", "", ""},
        {"FirstOfSeveral", "4.5", "", {"glUniform2fv", "glUseProgram", "glBufferData",
                                       "glRenderbufferStorage", "glEndQuery"},
         "glUseProgram", "", "glBufferData", "glRenderbufferStorage", "", "glEndQuery"},
        {"SingleFunctionGroups", "4.5", "", {"glActiveTexture", "glBlendColor"}, "",
         "glActiveTexture", "", "", "glBlendColor", ""},
        // The EXT extension's names are asked for, which this driver does not have.
        {"ExtNamesWanted", "2.1", "GL_EXT_framebuffer_object", {}, "", "", "",
         "glGenFramebuffersEXT", "", ""},
        // Without framebuffer objects or timer queries, their missing functions are no news.
        {"FeaturesAbsent", "2.1", "", {"glGenFramebuffers", "glGenQueries"}, "", "", "", "", "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names;
        // The driver knows the unsuffixed names less the ones left out, so ExtNamesWanted fails at
        // the first framebuffer name although nothing is left out.
        for (const std::string& name : AllNames(""))
            if (std::find(c.left_out.begin(), c.left_out.end(), name) == c.left_out.end())
                names.push_back(name);
        FakeDriver driver(names);
        const GlCapabilities gl =
            GlCapabilities::Parse({c.version, "1.20", c.extensions}, driver.Lookup());
        EXPECT_EQ(gl.missingGlsl, c.glsl);
        EXPECT_EQ(gl.missingActiveTexture, c.activeTexture);
        EXPECT_EQ(gl.missingBuffers, c.buffers);
        EXPECT_EQ(gl.missingFramebuffers, c.framebuffers);
        EXPECT_EQ(gl.missingBlendColor, c.blendColor);
        EXPECT_EQ(gl.missingTimerQuery, c.timerQuery);
        // Empty missing names alone would not show that the group was skipped, since a complete
        // group gives the same. The driver's record does: neither spelling may have been asked
        // for.
        if (!gl.hasFramebuffers) {
            for (const std::string& name : FramebufferNames) {
                EXPECT_EQ(driver.asked.count(name), 0u) << name;
                EXPECT_EQ(driver.asked.count(name + "EXT"), 0u) << name;
            }
            EXPECT_EQ(gl.bindFramebuffer, nullptr);
        }
        // Holds in both 2.1 rows, one of which has a driver that knows all the timer names, so the
        // null slot there comes from skipping the group.
        if (!gl.hasTimerQuery) {
            for (const std::string& name : TimerNames) EXPECT_EQ(driver.asked.count(name), 0u);
            EXPECT_EQ(gl.beginQuery, nullptr);
        }
    }
}

// Without a lookup (a table read from strings alone) every group the context has lacks its
// first entry point.
TEST(GlCapabilities, WithoutALookupHasNoEntryPoints) {
    // Version 4.5 is chosen because it has framebuffers and timer queries; with an older one those
    // two groups would be skipped and report nothing.
    const GlCapabilities gl = GlCapabilities::Parse({"4.5", "4.50", ""}, nullptr);
    EXPECT_EQ(gl.missingGlsl, "glCreateShader");
    EXPECT_EQ(gl.missingActiveTexture, "glActiveTexture");
    EXPECT_EQ(gl.missingBuffers, "glGenBuffers");
    EXPECT_EQ(gl.missingFramebuffers, "glGenFramebuffers");
    EXPECT_EQ(gl.missingBlendColor, "glBlendColor");
    EXPECT_EQ(gl.missingTimerQuery, "glGenQueries");
    // Slots that were not found must be null rather than left unset, so that callers can test
    // them.
    EXPECT_EQ(gl.createShader, nullptr);
    EXPECT_EQ(gl.genFramebuffers, nullptr);
}

}  // namespace
