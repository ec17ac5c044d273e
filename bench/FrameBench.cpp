// The frame benchmark: builds the real scene from data/ in a real GL context and times
// Scene::DrawFrame plus the buffer swap over a grid of light counts and shadow texture sizes,
// interleaved with the reference frames of ReferenceFrames.h, the program's frame under cube
// shadow maps (the technique key V chooses), the cube maps as first written (CubeMapPeer.h)
// and the frame with the help panel shown, and prints a Markdown table (and with --csv FILE
// every row as CSV). Each cell also checks every shadow-drawing variant's pictures, drawn
// while the objects spin, against the ray-cast truth (scene/truth/ShadowTruth.h), outside the
// timed frames.
// With --frames it instead draws a fixed number of frames of one variant, for a profiler;
// with --picture it writes one still frame to a file, for comparing two builds; with
// --truth-of it measures another program's pictures of a still frame against the ray cast,
// beside its own.
//
// Run it from the repository root (the scene reads data/ relative to the working directory).
// The controls stay idle: the key table is zero and the cursor source sits at the centre, so
// the camera keeps its start pose; the objects spin as they do by default.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/RenderWindow.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterArrays.h"
#include "bench/BenchWindow.h"
#include "bench/CubeMapPeer.h"
#include "bench/FrameStats.h"
#include "bench/ReferenceChecks.h"
#include "bench/ReferenceFrames.h"
#include "platform/GlWindow.h"
#include "platform/Platform.h"
#include "scene/overlay/HelpPicture.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"

namespace {

using bench::BenchWindow;
using bench::DrainEvents;
using bench::TimeFrame;
using bench::UseLights;

constexpr int GridLights[] = {0, 1, 2, 5, 10};
constexpr int GridSizes[] = {16, 128, 512};

// The frames timed in every cell, in this order; their names as the CSV gives them.
enum class Variant {
    Program,
    Reference,
    WithoutShadows,
    CasterArrays,
    CubeMaps,       // the program's frame with shadowTechnique CubeMaps (hard)
    CubeMapsPcf,    // ... with CubeMapsPcf
    CubeMapsFirst,  // the cube maps as first written (CubeMapPeer), with the controls and overlay
    ProgramHelp,    // the program's frame with H held: the help panel over it
    TwoPass,        // the program's frame with the room and its shadows in two passes
    FillFloor,      // one mipmapped, textured quad over the window, nothing else
    ProgramStill,   // the program's frame with the spin held, after one such frame
    CubeMapsStill,  // ... under the cube maps (hard)
    Split,          // the program's frame in the split view: room textures | cube maps PCF
};
constexpr int VariantCount = 13;
constexpr const char* VariantNames[VariantCount] = {
    "program",   "reference",     "no_shadow",       "arrays",
    "cube_maps", "cube_maps_pcf", "cube_maps_first", "program_help",
    "program_two_pass", "fill_floor", "program_still", "cube_maps_still", "split"};
constexpr int V(Variant v) { return static_cast<int>(v); }

struct Options {
    bool quick = false;
    int frames = 0;  // > 0: profile mode
    int lights = 10;
    int size = 512;
    Variant variant = Variant::Program;
    std::string picture;  // write the still frame's picture and shadow textures here
    TechniqueId technique = RoomTexturesTechnique;  // the picture's (--technique)
    bool wireframe = false;                         // the picture's (--wireframe)
    bool twoPass = false;  // the room and its shadows in two passes throughout (--two-pass)
    std::string csv;      // write every row of the table here as CSV
    std::string truthShot, truthEmpty;  // --truth-of: another program's two pictures
};

struct Pacing {
    int warmUpRounds;
    int minRounds;
    int maxRounds;
    double budgetSeconds;  // of real-frame time per cell
};

constexpr Pacing FullPacing = {10, 60, 400, 1.5};
constexpr Pacing QuickPacing = {3, 15, 60, 0.25};

void Usage() {
    std::fprintf(stderr,
                 "usage: varonel_bench [--quick] [--csv FILE]\n"
                 "       varonel_bench --frames N [--lights N] [--size S] "
                 "[--variant program|reference|no_shadow|arrays|cube_maps|cube_maps_pcf|"
                 "cube_maps_first|program_help|program_two_pass|fill_floor|program_still|"
                 "cube_maps_still|split]\n"
                 "       varonel_bench --picture FILE [--lights N] [--size S] [--technique NAME] "
                 "[--wireframe]\n"
                 "       varonel_bench --truth-of SHOT EMPTY [--lights N] [--size S] "
                 "[--technique NAME]\n"
                 "--two-pass: the program draws the room and its shadows in two passes, as on a "
                 "context without shaders\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--lights" && hasValue) {
            options.lights = std::atoi(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            options.size = std::atoi(argv[++i]);
        } else if (arg == "--picture" && hasValue) {
            options.picture = argv[++i];
        } else if (arg == "--truth-of" && i + 2 < argc) {
            options.truthShot = argv[++i];
            options.truthEmpty = argv[++i];
        } else if (arg == "--technique" && hasValue) {
            const std::optional<TechniqueId> technique = FindTechnique(argv[++i]);
            if (!technique) return false;
            options.technique = *technique;
        } else if (arg == "--wireframe") {
            options.wireframe = true;
        } else if (arg == "--two-pass") {
            options.twoPass = true;
        } else if (arg == "--csv" && hasValue) {
            options.csv = argv[++i];
        } else if (arg == "--variant" && hasValue) {
            const std::string name = argv[++i];
            bool known = false;
            for (int v = 0; v < VariantCount; ++v)
                if (name == VariantNames[v]) {
                    options.variant = static_cast<Variant>(v);
                    known = true;
                }
            if (!known) return false;
        } else {
            return false;
        }
    }
    return options.lights >= 0 && options.lights <= MaxLights && options.size >= 1 &&
           options.size <= 512 && options.frames >= 0;
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// How a variant's picture compares with the ray-cast truth.
struct TruthFigure {
    bool measured = false;
    TruthComparison comparison;
};

struct CellResult {
    int lights = 0;
    int size = 0;
    int rounds = 0;
    double median[VariantCount] = {};
    double p90 = 0, copyMs = 0;
    bench::CheckResult check;
    TruthFigure truth[VariantCount];
    double loadAverage = -1;  // the one-minute load at the end of the cell; -1: unknown
};

// The cube-map techniques the context offers: the program's (Scene::UseCubeMaps, made once at
// the start) and the first one, made again for each cell's map size.
struct CubeMapTechniques {
    bool program = false;
    bench::CubeMapPeer first;
    int firstSize = 0;  // the size the first one was made for; 0: not made
    bool firstFailed = false;

    // The first technique at this size; false when the context refuses it (said once).
    bool UseFirst(int size) {
        if (firstSize == size) return true;
        if (firstFailed) return false;
        firstSize = 0;
        if (!first.Create(size)) {
            firstFailed = true;
            return false;
        }
        firstSize = size;
        return true;
    }
};

struct Variants {
    std::function<void()> frames[VariantCount];
    bool available[VariantCount] = {};
    // Drawn, swapped and finished untimed before each timed frame where set: the still
    // variants' frame that follows the other variants' moving ones.
    std::function<void()> prepare[VariantCount];
};

// The frame with the spin held: nothing moves, so what a technique keeps from a frame like
// it stays.
std::function<void()> Still(std::function<void()> frame) {
    return [frame] {
        const int kept = spinEnabled;
        spinEnabled = 0;
        frame();
        spinEnabled = kept;
    };
}

// A program frame under another technique, or with the help panel shown: the same head,
// then the one view drawn with what the variant changes.
void FrameWithTechnique(Scene& scene, TechniqueId technique) {
    const FrameInput input = scene.BeginFrame();
    View view = scene.WholeView();
    view.technique = technique;
    scene.DrawViews(input, {&view, 1}, *scene.casters);
}

// The program's frame with the room's shadows multiplied in a pass of their own.
void FrameInTwoPasses(Scene& scene) {
    RoomTextures& room = *scene.roomTextures;
    const bool onePass = room.onePass;
    room.onePass = false;
    scene.DrawFrame();
    room.onePass = onePass;
}

// What one full pass over the window costs: the wall's texture, mipmapped, on one quad that
// covers the window, at about the room's scale (the back wall fills a third of the view's
// width), with nothing else drawn: no clear, no depth test, no lighting.
void FillFloorFrame(const Scene& scene) {
    glViewport(0, 0, scene.viewWidth, scene.viewHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, scene.wallTexture);
    glBegin(GL_TRIANGLES);
    const float s = 3, t = 3;
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s, 0);
    glVertex2f(1, 0);
    glTexCoord2f(0, t);
    glVertex2f(0, 1);
    glTexCoord2f(s, 0);
    glVertex2f(1, 0);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glTexCoord2f(0, t);
    glVertex2f(0, 1);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The program's frame with the split view on (key O): each technique's renders once.
void SplitFrame(Scene& scene) {
    splitViewOn = 1;
    scene.DrawFrame();
    splitViewOn = 0;
}

void FrameWithHelp(Scene& scene) {
    FrameInput input = scene.BeginFrame();
    input.help = true;
    const View view = scene.WholeView();
    scene.DrawViews(input, {&view, 1}, *scene.casters);
}

Variants MakeVariants(Scene& scene, const CasterArrays& casters, CubeMapTechniques& cubes,
                      int size) {
    Variants v{{[&scene] { scene.DrawFrame(); },
                [&scene] { bench::FrameWithFirstPass(scene); },
                [&scene] { bench::FrameWithoutShadows(scene); },
                [&scene, &casters] { bench::FrameWithCasterArrays(scene, casters); },
                [&scene] { FrameWithTechnique(scene, CubeMapsTechnique); },
                [&scene] { FrameWithTechnique(scene, CubeMapsPcfTechnique); },
                // The same controls (and so the same spin) and overlay as the program's frame.
                [&scene, &casters, &cubes] {
                    scene.BeginFrame();
                    cubes.first.DrawFrame(scene, casters);
                    scene.DrawOverlay();
                },
                [&scene] { FrameWithHelp(scene); },
                [&scene] { FrameInTwoPasses(scene); },
                [&scene] { FillFloorFrame(scene); },
                Still([&scene] { scene.DrawFrame(); }),
                Still([&scene] { FrameWithTechnique(scene, CubeMapsTechnique); }),
                [&scene] { SplitFrame(scene); }},
               {},
               {}};
    for (const Variant still : {Variant::ProgramStill, Variant::CubeMapsStill})
        v.prepare[V(still)] = v.frames[V(still)];
    for (bool& available : v.available) available = true;
    v.available[V(Variant::TwoPass)] =
        scene.roomTextures->onePassProgram != 0 && scene.roomTextures->onePass;
    v.available[V(Variant::CubeMaps)] = v.available[V(Variant::CubeMapsPcf)] =
        v.available[V(Variant::CubeMapsStill)] = v.available[V(Variant::Split)] =
            cubes.program;
    v.available[V(Variant::CubeMapsFirst)] = cubes.UseFirst(size);
    return v;
}

// Whether the variant draws shadows of its own frame (the camera view alone shows the
// textures of the frame before).
// The still variants draw what program and cube_maps draw, and are measured there; so do the
// split view's halves (program and cube_maps_pcf), whose divider is not the room's.
bool DrawsShadows(int variant) {
    return variant != V(Variant::WithoutShadows) && variant != V(Variant::FillFloor) &&
           variant != V(Variant::ProgramStill) && variant != V(Variant::CubeMapsStill) &&
           variant != V(Variant::Split);
}

// The whole back buffer, bottom row first, as the truth takes it.
std::vector<unsigned char> ReadWholePicture() {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(screenWidth) * screenHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// With VARONEL_TRUTH_MAPS=DIR, each variant's picture and its map against the truth
// (ShadowTruth.h: WriteTruthErrorMap) as DIR/<variant>-<lights>x<size>-picture.ppm and
// -truth.ppm, for the pictures in docs/performance.md.
void WriteTruthPictures(const char* variant, const ShadowTruth& truth,
                        const std::vector<unsigned char>& shot,
                        const std::vector<unsigned char>& empty) {
    const char* folder = std::getenv("VARONEL_TRUTH_MAPS");
    if (folder == nullptr) return;
    const std::string stem = std::string(folder) + "/" + variant + "-" +
                             std::to_string(lightCount) + "x" + std::to_string(shadowTextureSize);
    WriteTruthErrorMap(stem + "-truth.ppm", truth, shot.data(), empty.data());
    if (std::FILE* file = std::fopen((stem + "-picture.ppm").c_str(), "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", screenWidth, screenHeight);
        const std::size_t row = static_cast<std::size_t>(screenWidth) * 3;
        for (int y = screenHeight - 1; y >= 0; --y)
            std::fwrite(shot.data() + y * row, 1, row, file);
        std::fclose(file);
    }
}

// The frames of each variant checked against the truth while the objects spin. Each after
// the ray cast of the one before, which takes long enough for the spin to turn the casters
// far (90 degrees a second by default): a texture kept from an earlier frame shows.
constexpr int SpinningChecks = 2;

// Under the help panel (Scene::DrawHelp: HelpLeft ... HelpRight by HelpBottom ... HelpTop of
// the overlay's screen units, here pixels) the room is not seen as it is: left out for that
// variant.
void LeaveOutTheHelp(ShadowTruth& truth) {
    for (int y = HelpBottom; y < std::min(HelpTop, truth.height); ++y)
        for (int x = HelpLeft; x < truth.width; ++x)
            truth.pixels[static_cast<std::size_t>(y) * truth.width + x].kind = TruthPixel::Outside;
}

// For every shadow-drawing variant: the frame with every caster hidden, once (it does not
// depend on the spin), then SpinningChecks frames drawn while the objects spin, each compared
// with the ray cast of that frame's own placements; the comparisons summed.
void MeasureTruth(Scene& scene, const Variants& variants, CellResult& cell) {
    const int keptSpin = spinEnabled;
    for (int v = 0; v < VariantCount; ++v) {
        if (!variants.available[v] || !DrawsShadows(v)) continue;
        spinEnabled = 0;
        float shown[ObjectCount];
        for (int i = 0; i < ObjectCount; ++i) {
            shown[i] = objectPlacements[i].visible;
            objectPlacements[i].visible = 0;
        }
        variants.frames[v]();  // a first frame for what it makes on first use
        variants.frames[v]();
        const std::vector<unsigned char> empty = ReadWholePicture();
        for (int i = 0; i < ObjectCount; ++i) objectPlacements[i].visible = shown[i];

        spinEnabled = 1;
        variants.frames[v]();
        TruthComparison sum;
        for (int check = 0; check < SpinningChecks; ++check) {
            variants.frames[v]();  // the spin turns the casters at the frame's head
            const std::vector<unsigned char> shot = ReadWholePicture();
            const int side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
            ShadowTruth truth =
                CastShadowTruth(scene, ProgramTruthView(screenWidth, screenHeight, side));
            if (v == V(Variant::ProgramHelp)) LeaveOutTheHelp(truth);
            sum += CompareWithTruth(truth, shot.data(), empty.data());
            if (check == SpinningChecks - 1) WriteTruthPictures(VariantNames[v], truth, shot, empty);
        }
        cell.truth[v].measured = true;
        cell.truth[v].comparison = sum;
    }
    spinEnabled = keptSpin;
}

// The first figure of /proc/loadavg; -1 where there is none.
double LoadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr) return -1;
    double load = -1;
    if (std::fscanf(file, "%lf", &load) != 1) load = -1;
    std::fclose(file);
    return load;
}

CellResult MeasureCell(Scene& scene, const CasterArrays& casters, CubeMapTechniques& cubes,
                       const BenchWindow& window, int lights, int size, const Pacing& pacing) {
    CellResult cell;
    cell.lights = lights;
    cell.size = size;
    UseLights(scene, lights);
    shadowTextureSize = size;

    cell.check = bench::CheckReferenceFrames(scene, casters);
    if (std::getenv("BENCH_CHECK_DETAIL")) {
        const bench::CheckResult& k = cell.check;
        const std::pair<const char*, const bench::Difference*> parts[] = {
            {"feedbackLit", &k.feedbackLit},     {"feedbackPlain", &k.feedbackPlain},
            {"arrayTextures", &k.arrayTextures},
            {"exactTextures", &k.exactTextures}, {"exactPicture", &k.exactPicture},
            {"noShadowPicture", &k.noShadowPicture}};
        for (const auto& [name, d] : parts)
            if (!d->Identical())
                std::fprintf(stderr, "  %d x %d: %s differs in %zu of %zu (largest %.3g)\n",
                             lights, size, name, d->differing, d->compared, d->largest);
    }
    window.Swap();

    const Variants variants = MakeVariants(scene, casters, cubes, size);
    MeasureTruth(scene, variants, cell);
    window.Swap();

    std::vector<double> times[VariantCount], copies;
    double programSeconds = 0;
    for (int round = 0;; ++round) {
        const bool warm = round >= pacing.warmUpRounds;
        const int measured = round - pacing.warmUpRounds;
        if (warm && measured >= pacing.maxRounds) break;
        if (warm && measured >= pacing.minRounds && programSeconds >= pacing.budgetSeconds)
            break;

        double t[VariantCount];
        // The order turns each round, so that no variant always follows the same one.
        for (int k = 0; k < VariantCount; ++k) {
            const int v = (round + k) % VariantCount;
            t[v] = 0;
            if (!variants.available[v]) continue;
            if (variants.prepare[v]) {
                variants.prepare[v]();
                window.Swap();
                glFinish();
            }
            t[v] = TimeFrame(variants.frames[v], window);
            if (v == 0) copies.push_back(static_cast<double>(scene.copyTime) * 1000);
        }
        DrainEvents();
        if (!warm) {
            copies.clear();
            continue;
        }
        for (int v = 0; v < VariantCount; ++v) times[v].push_back(t[v]);
        programSeconds += t[0] / 1000;
    }

    cell.rounds = static_cast<int>(times[0].size());
    for (int v = 0; v < VariantCount; ++v) cell.median[v] = bench::Summarize(times[v]).median;
    cell.p90 = bench::SortedQuantile(times[0], 0.9);
    cell.copyMs = bench::Summarize(copies).median;
    for (int v = 0; v < VariantCount; ++v)
        if (!variants.available[v]) cell.median[v] = 0;
    cell.loadAverage = LoadAverage();
    return cell;
}

void PrintHeader(std::FILE* out, const CasterArrays& casters, const Options& options) {
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? reinterpret_cast<const char*>(value) : "(none)";
    };
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::fprintf(out, "GL_VENDOR:   %s\nGL_RENDERER: %s\nGL_VERSION:  %s\n", text(GL_VENDOR),
                 text(GL_RENDERER), text(GL_VERSION));
    std::fprintf(out, "CPU threads: %u (LP_NUM_THREADS=%s)\n",
                 std::thread::hardware_concurrency(), threads ? threads : "unset");
    std::fprintf(out, "Frame: %d x %d; caster vertices per DrawShadowCasters: %zu\n",
                 static_cast<int>(screenWidth), static_cast<int>(screenHeight),
                 casters.VertexCount());
    if (options.frames == 0 && options.picture.empty()) {
        const Pacing& p = options.quick ? QuickPacing : FullPacing;
        std::fprintf(out,
                     "Per cell: %d warm-up rounds, then rounds until %.2f s of real frames and "
                     "at least %d rounds (at most %d); a round is one frame of each variant.\n",
                     p.warmUpRounds, p.budgetSeconds, p.minRounds, p.maxRounds);
    }
    std::fprintf(out, "\n");
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Whether a variant's interior room pixels all show the truth's level, in every frame checked
// while the objects spin. The truth leaves out every pixel whose linear filter may mix a texel
// on the other side of a boundary (and those too dark to tell the levels apart), which is what
// the textures' resolution allows; what is left must match exactly.
bool MatchesTruth(const CellResult& c, Variant v) {
    const TruthFigure& t = c.truth[V(v)];
    return t.measured && t.comparison.mismatched == 0;
}

// "yes", or "yes (try 2)" when the exact-once reference needed that many drawings to repeat
// the program's frame exactly; "NO" unless the frame also matches the truth.
std::string SameText(const CellResult& c) {
    if (!c.check.Identical() || !MatchesTruth(c, Variant::Program)) return "NO";
    if (c.check.exactTries <= 1) return "yes";
    return "yes (try " + std::to_string(c.check.exactTries) + ")";
}

// The texels of the first-built frame's textures that differ from the exact-once reference's
// (the textures are grey: three equal bytes a texel).
std::size_t FirstPassTexels(const CellResult& c) { return c.check.firstPassTextures.differing / 3; }

// The share of compared interior pixels off the truth and of the shadowed ones among them,
// as percentages; "-" when not measured.
std::string TruthText(const CellResult& c, Variant v) {
    const TruthFigure& t = c.truth[V(v)];
    if (!t.measured) return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.3f %% (%.3f %%)", 100 * t.comparison.Error(),
                  100 * t.comparison.ShadowedError());
    return text;
}

void PrintTable(std::FILE* out, const std::vector<CellResult>& cells) {
    std::fprintf(out,
                 "| lights | S | frames | program ms | p90 ms | fps | copy ms | reference ms | "
                 "program / reference | no-shadow ms | arrays ms | cube maps ms | "
                 "cube maps PCF ms | first cube maps ms | with help ms | two-pass ms | "
                 "fill floor ms | same picture | "
                 "reference's wrong texels | off the truth (of the shadowed pixels): program, "
                 "cube maps, first cube maps | load |\n"
                 "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
                 "---:|---:|:---:|---:|---:|---:|\n");
    for (const CellResult& c : cells)
        std::fprintf(out,
                     "| %d | %d | %d | %.2f | %.2f | %.1f | %.3f | %.2f | %.2f | %.2f | %.2f | "
                     "%.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %s | %zu | %s, %s, %s | %.2f |\n",
                     c.lights, c.size, c.rounds, c.median[0], c.p90, 1000 / c.median[0], c.copyMs,
                     c.median[1], Ratio(c.median[0], c.median[1]), c.median[2], c.median[3],
                     c.median[V(Variant::CubeMaps)], c.median[V(Variant::CubeMapsPcf)],
                     c.median[V(Variant::CubeMapsFirst)], c.median[V(Variant::ProgramHelp)],
                     c.median[V(Variant::TwoPass)], c.median[V(Variant::FillFloor)],
                     SameText(c).c_str(), FirstPassTexels(c),
                     TruthText(c, Variant::Program).c_str(),
                     TruthText(c, Variant::CubeMaps).c_str(),
                     TruthText(c, Variant::CubeMapsFirst).c_str(), c.loadAverage);
    std::fflush(out);
}

// threads,lights,size,variant,median_ms,ratio_to_reference,same_picture,truth_error,
// load_average,truth_error_shadowed. same_picture: the variant's camera view and shadow
// textures are the exact-once reference's, and its interior room pixels all show the truth's
// level (the cube maps are another technique: never the reference's picture). truth_error:
// the share of compared interior room pixels whose level is not the truth's, over the frames
// checked while the objects spin, empty for a variant that draws no shadows of its own;
// truth_error_shadowed: the same share over the compared pixels that some light misses.
// median_ms is empty for a variant the context cannot draw.
bool WriteCsv(const std::string& path, const std::vector<CellResult>& cells) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    const char* threads = std::getenv("LP_NUM_THREADS");
    const std::string threadText =
        threads ? threads : std::to_string(std::thread::hardware_concurrency());
    std::fprintf(file, "threads,lights,size,variant,median_ms,ratio_to_reference,same_picture,"
                       "truth_error,load_average,truth_error_shadowed\n");
    for (const CellResult& c : cells) {
        const bench::CheckResult& k = c.check;
        const bool same[VariantCount] = {
            k.Identical() && MatchesTruth(c, Variant::Program),
            k.firstPassTextures.Identical() && MatchesTruth(c, Variant::Reference),
            false,  // shows the textures of the frame before, not its own
            k.firstPassTextures.Identical() && k.arrayTextures.Identical() &&
                MatchesTruth(c, Variant::CasterArrays),
            false, false, false,  // another technique
            k.Identical() && MatchesTruth(c, Variant::ProgramHelp),
            // The same textures, multiplied in a pass of their own: the picture differs by
            // the multiply's rounding, so the truth alone decides.
            k.exactTextures.Identical() && MatchesTruth(c, Variant::TwoPass),
            false,   // no shadows, no room
            k.Identical() && MatchesTruth(c, Variant::Program),  // the program's drawing
            false,
            false};  // half another technique
        for (int v = 0; v < VariantCount; ++v) {
            char median[32] = "", ratio[32] = "", truth[32] = "", load[32] = "",
                 shadowed[32] = "";
            if (c.median[v] > 0) {
                std::snprintf(median, sizeof median, "%.3f", c.median[v]);
                std::snprintf(ratio, sizeof ratio, "%.3f", Ratio(c.median[v], c.median[1]));
            }
            if (c.truth[v].measured) {
                std::snprintf(truth, sizeof truth, "%.6f", c.truth[v].comparison.Error());
                std::snprintf(shadowed, sizeof shadowed, "%.6f",
                              c.truth[v].comparison.ShadowedError());
            }
            if (c.loadAverage >= 0) std::snprintf(load, sizeof load, "%.2f", c.loadAverage);
            std::fprintf(file, "%s,%d,%d,%s,%s,%s,%s,%s,%s,%s\n", threadText.c_str(), c.lights,
                         c.size, VariantNames[v], median, ratio, same[v] ? "yes" : "no", truth,
                         load, shadowed);
        }
    }
    return std::fclose(file) == 0;
}

// How the frame grows: t = a + f [n > 0] + b n + c P + d n P over the cells' medians, with
// n lights (each costing 10 caster draws and 5 depth clears), [n > 0] the step from no
// shadow drawing at all to some, and P = S^2 the pixels of one shadow square (cleared, drawn
// into per light and copied, on each of the five surfaces), in megapixels.
void PrintGrowth(std::FILE* out, const std::vector<CellResult>& cells, int variant) {
    std::vector<std::array<double, 5>> x;
    std::vector<double> full;
    for (const CellResult& c : cells) {
        const double n = c.lights, pixels = static_cast<double>(c.size) * c.size / 1e6;
        x.push_back({1, n > 0 ? 1.0 : 0.0, n, pixels, n * pixels});
        full.push_back(c.median[variant]);
    }
    const std::array<double, 5> f = bench::LeastSquares(x, full);
    auto perLight = [&f](int size) { return f[2] + f[4] * size * size / 1e6; };
    std::fprintf(out,
                 "\nGrowth of the %s frame (least squares over the medians; n lights, P = S^2 in "
                 "megapixels):\n"
                 "  frame ms ~ %.2f %+.2f [n > 0] %+.3f n %+.2f P %+.3f n P\n"
                 "  each light: %.3f ms at S = 16, %.3f ms at S = 128, %.3f ms at S = 512\n",
                 VariantNames[variant], f[0], f[1], f[2], f[3], f[4], perLight(16), perLight(128), perLight(512));
    std::fflush(out);
}

// A profiler's window onto the frames: callgrind collects only inside this function
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect=VaronelBenchFrames).
extern "C" __attribute__((noinline)) void VaronelBenchFrames(const std::function<void()>& frame,
                                                             const BenchWindow& window,
                                                             int frames,
                                                             std::vector<double>& times) {
    for (int i = 0; i < frames; ++i) times.push_back(TimeFrame(frame, window));
}

int RunProfile(Scene& scene, const CasterArrays& casters, CubeMapTechniques& cubes,
               const BenchWindow& window, const Options& options, std::FILE* out) {
    UseLights(scene, options.lights);
    shadowTextureSize = options.size;
    const Variants variants = MakeVariants(scene, casters, cubes, options.size);
    if (!variants.available[static_cast<int>(options.variant)]) {
        std::fprintf(stderr, "the context cannot draw %s\n",
                     VariantNames[static_cast<int>(options.variant)]);
        return 1;
    }
    const std::function<void()>& frame = variants.frames[static_cast<int>(options.variant)];
    std::vector<double> times;
    for (int i = 0; i < 2; ++i) TimeFrame(frame, window);
    // CPU time of the whole process (every rasteriser thread included) is less disturbed by
    // other load on the machine than the wall clock, so it serves to compare two builds.
    const double cpuStart = ProcessCpuMs();
    VaronelBenchFrames(frame, window, options.frames, times);
    const double cpuPerFrame = (ProcessCpuMs() - cpuStart) / options.frames;

    const bench::Summary summary = bench::Summarize(times);
    std::fprintf(out,
                 "%d frames of variant %s at %d lights, S = %d: median %.2f ms, p90 %.2f ms, "
                 "fastest %.2f ms, process CPU %.2f ms per frame\n",
                 options.frames, VariantNames[static_cast<int>(options.variant)], options.lights,
                 options.size, summary.median, summary.p90, times.front(), cpuPerFrame);
    return 0;
}

// The technique's still frame in the back buffer, after three like it (what a technique makes
// on first use, settled): false, with a line, when the context cannot run it.
bool DrawStillFrame(Scene& scene, const BenchWindow& window, TechniqueId technique) {
    std::string whyNot;
    if (!scene.UseTechnique(technique, whyNot)) {
        std::fprintf(stderr, "%s is not available: %s\n", TechniqueAt(technique).name,
                     whyNot.c_str());
        return false;
    }
    shadowTechnique = technique;
    for (int i = 0; i < 3; ++i) {
        scene.DrawFrame();
        window.Swap();
    }
    scene.DrawFrame();
    return true;
}

// A still frame (spin held, camera at rest) as raw RGB bytes: the picture below the
// statistics lines, then the five shadow textures. Two builds that draw the same frame write
// the same file, which is how a change to the drawing code is checked to keep the picture.
int WritePicture(Scene& scene, const BenchWindow& window, const Options& options) {
    UseLights(scene, options.lights);
    shadowTextureSize = options.size;
    spinEnabled = 0;
    scene.wireframeOn = options.wireframe ? 1 : 0;
    if (!DrawStillFrame(scene, window, options.technique)) return 1;
    std::vector<std::uint8_t> bytes = bench::ReadPicture();
    const std::vector<std::uint8_t> textures = bench::ReadShadowTextures(scene);
    bytes.insert(bytes.end(), textures.begin(), textures.end());
    window.Swap();

    std::FILE* file = std::fopen(options.picture.c_str(), "wb");
    bool written = file != nullptr &&
                   std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (written) return 0;
    std::fprintf(stderr, "cannot write %s\n", options.picture.c_str());
    return 1;
}

// An 800 x 600 RGB file, top row first (as screenshots are), bottom row first as the truth
// takes it; empty when the file is not of that size.
std::vector<unsigned char> ReadShotFile(const std::string& path) {
    const std::size_t row = static_cast<std::size_t>(screenWidth) * 3;
    const std::size_t size = row * static_cast<std::size_t>(screenHeight);
    std::vector<unsigned char> top(size + 1);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const std::size_t read = file ? std::fread(top.data(), 1, top.size(), file) : 0;
    if (file) std::fclose(file);
    if (read != size) return {};
    std::vector<unsigned char> bottom(size);
    for (int y = 0; y < screenHeight; ++y)
        std::memcpy(bottom.data() + static_cast<std::size_t>(y) * row,
                    top.data() + static_cast<std::size_t>(screenHeight - 1 - y) * row, row);
    return bottom;
}

// Another program's pictures of the still frame of a cell (the spin at its start angles, the
// camera at its start pose, 800 x 600; shot, and the same frame with every object hidden)
// against the ray cast, and this program's own two pictures of the same frame: one line,
// "truth_error this T other O compared C", with the shares of compared interior room pixels
// off the truth's level. The rows of the statistics and of the line under them (64, which a
// screenshot's message may fill in one picture and not the other) are left out of both.
int MeasureTruthOf(Scene& scene, const BenchWindow& window, const Options& options,
                   std::FILE* out) {
    const std::vector<unsigned char> shot = ReadShotFile(options.truthShot);
    const std::vector<unsigned char> empty = ReadShotFile(options.truthEmpty);
    if (shot.empty() || empty.empty()) {
        std::fprintf(stderr, "%s and %s must hold %d x %d RGB pixels\n",
                     options.truthShot.c_str(), options.truthEmpty.c_str(), screenWidth,
                     screenHeight);
        return 1;
    }
    UseLights(scene, options.lights);
    shadowTextureSize = options.size;
    spinEnabled = 0;
    spinAngleX = spinAngleY = 0;
    if (!DrawStillFrame(scene, window, options.technique)) return 1;
    const std::vector<unsigned char> ownShot = ReadWholePicture();
    window.Swap();
    float shown[ObjectCount];
    for (int i = 0; i < ObjectCount; ++i) {
        shown[i] = objectPlacements[i].visible;
        objectPlacements[i].visible = 0;
    }
    scene.DrawFrame();
    window.Swap();
    scene.DrawFrame();
    const std::vector<unsigned char> ownEmpty = ReadWholePicture();
    window.Swap();
    for (int i = 0; i < ObjectCount; ++i) objectPlacements[i].visible = shown[i];

    TruthView view = ProgramTruthView(screenWidth, screenHeight,
                                      ShadowPassSide(shadowTextureSize, scene.viewWidth,
                                                     scene.viewHeight));
    view.topRowsExcluded = 64;
    const ShadowTruth truth = CastShadowTruth(scene, view);
    const TruthComparison own = CompareWithTruth(truth, ownShot.data(), ownEmpty.data());
    const TruthComparison other = CompareWithTruth(truth, shot.data(), empty.data());
    std::fprintf(out, "truth_error this %.6f other %.6f compared %ld %ld\n", own.Error(),
                 other.Error(), own.compared, other.compared);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }

    return bench::RunWithScene("Varonel benchmark", [&](std::FILE* out, BenchWindow& window,
                                                        Scene& scene,
                                                        const CasterArrays& casters) {
        int status = 0;
        PrintHeader(out, casters, options);
        if (options.twoPass) scene.roomTextures->onePass = false;
        CubeMapTechniques cubes;
        std::string whyNot;
        cubes.program = scene.UseTechnique(CubeMapsTechnique, whyNot);
        if (!cubes.program) std::fprintf(stderr, "cube maps are not available: %s\n", whyNot.c_str());
        if (!options.truthShot.empty()) {
            status = MeasureTruthOf(scene, window, options, out);
        } else if (!options.picture.empty()) {
            status = WritePicture(scene, window, options);
        } else if (options.frames > 0) {
            status = RunProfile(scene, casters, cubes, window, options, out);
        } else {
            const Pacing& pacing = options.quick ? QuickPacing : FullPacing;
            std::vector<CellResult> cells;
            for (int lights : GridLights)
                for (int size : GridSizes) {
                    cells.push_back(MeasureCell(scene, casters, cubes, window, lights, size, pacing));
                    std::fprintf(stderr, "  %d lights, S = %d: %.2f ms\n", lights, size,
                                 cells.back().median[0]);
                }
            PrintTable(out, cells);
            PrintGrowth(out, cells, static_cast<int>(Variant::Program));
            PrintGrowth(out, cells, static_cast<int>(Variant::Reference));
            if (!options.csv.empty() && !WriteCsv(options.csv, cells)) {
                std::fprintf(stderr, "cannot write %s\n", options.csv.c_str());
                status = 1;
            }
        }
        return status;
    });
}
