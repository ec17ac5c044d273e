/*
 * Times the program's frame for a list of cells and writes the figures as CSV rows. RunBenchmark
 * drives the work: it opens the output, sets the scene up for a cell, draws a warm-up and two
 * measured phases, turns the times into figures, compares a held frame with a ray cast and writes
 * the row. The set-up lives in the scene and in globals such as the spin angles, so a cell must be
 * begun before its frames are drawn or its truth measured. Helpers report failure as false with a
 * text, which RunBenchmark turns into messages and an exit code.
 */
#include "app/BenchmarkMode.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/WindowProc.h"
#include "platform/Platform.h"
#include "platform/ReplacingFile.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/frame/ReadDrawable.h"
#include "scene/ShadowFrame.h"
#include "scene/techniques/room_textures/ShadowFramebuffers.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/truth/ErrorMap.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"
#include "timing/Quantile.h"

namespace {

// Drawn and waited for like the timed frames, but their times are dropped. They still advance the
// frame index, so the first timed frame is index 10, at 15 degrees.
constexpr int WarmUpFrames = 10;
// The spin's fixed step a frame: 90 degrees a second about y at 60 frames a second.
constexpr float SpinStepY = 1.5f;

const char* PlatformName() {
#if defined(__EMSCRIPTEN__)
    return "browser";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

// Quotes a field that holds a comma, a quote or a line end, doubling the quotes inside it: a "b",
// c becomes "a ""b"", c". Other text passes unchanged.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string GlText(GLenum name) {
    // glGetString gives null on an error, and a std::string must not be built from null, so that
    // case becomes an empty text.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// llvmpipe's rasteriser threads: LP_NUM_THREADS, else one per processor thread; empty for
// a renderer that does not say.
std::string RendererThreads(const std::string& renderer) {
    if (const char* threads = std::getenv("LP_NUM_THREADS")) return threads;
    // rfind from position 0 tests the prefix alone. hardware_concurrency may answer 0 where the
    // count is unknown, which the max turns into 1.
    if (renderer.rfind("llvmpipe", 0) == 0)
        return std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    return "";
}

// Waits until the GL has done all it was given. WebGL's finish need not wait (Chromium's only
// flushes, so that a part's work would be charged to whatever waits next); reading a pixel
// back does wait.
void FinishGlWork() {
    glFinish();
#ifdef __EMSCRIPTEN__
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#endif
}

// The parts timed on the CPU with the GL work finished at each end, in frames of their own.
class FinishedParts final : public FrameMarks {
public:
    // Work issued before the part is finished before the clock is read, so it is not charged to
    // the part. One start time serves both parts, so they must follow one another and not overlap.
    void Begin(FramePart) override {
        FinishGlWork();
        start_ = Clock::now();
    }
    // The wait comes before the clock is read, so the part's own GL work is inside its time.
    void End(FramePart part) override {
        FinishGlWork();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        (part == FramePart::Shadows ? shadow : camera).push_back(ms);
    }
    // Milliseconds, one sample for each End of that part; RunBenchmark takes their medians after
    // the phase.
    std::vector<double> shadow, camera;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
};

// Messages between frames, so the window stays answerable; false once the program is told to
// end (the close button, a termination signal, Escape).
bool PumpMessages() {
    Message message;
    // Empties the queue before the next frame; a quit message ends the loop at once, leaving what
    // follows it unhandled.
    while (platform::PeekMessage(message)) {
        if (message.message == WM_QUIT) return false;
        WindowProc(message);
    }
    return !KeyTable[VK_ESCAPE];
}

// Takes its samples by value, so sorting them leaves the caller's order alone; SortedQuantile
// needs them ascending.
double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return SortedQuantile(samples, 0.5);
}

// The slowest slice's median over the fastest's, of five consecutive slices of equal count.
double Stability(const std::vector<double>& frames) {
    const std::size_t count = frames.size();
    const std::size_t slices = std::min<std::size_t>(5, count);
    // A single slice has nothing to be compared with and counts as steady.
    if (slices < 2) return 1;
    double slowest = 0, fastest = 0;
    std::size_t begin = 0;
    for (std::size_t slice = 0; slice < slices; ++slice) {
        // The remainder goes to the first slices, one frame each: 12 frames make slices of 3, 3,
        // 2, 2 and 2, so no frame is dropped.
        const std::size_t length = count / slices + (slice < count % slices ? 1 : 0);
        const double median = Median({frames.begin() + static_cast<std::ptrdiff_t>(begin),
                                      frames.begin() + static_cast<std::ptrdiff_t>(begin + length)});
        begin += length;
        // The first slice sets both bounds; compared with the starting zeros instead, the fastest
        // would stay 0. Medians of 4.0, 4.2, 4.0, 5.0 and 4.1 ms give 5.0 / 4.0 = 1.25.
        slowest = slice == 0 ? median : std::max(slowest, median);
        fastest = slice == 0 ? median : std::min(fastest, median);
    }
    return fastest > 0 ? slowest / fastest : 0;
}

// The technique of the cell, made ready; false, with the reason, when the context lacks it.
bool UseTechnique(Scene& scene, TechniqueId technique, std::string& why) {
    if (!scene.UseTechnique(technique, why)) {
        // The reason from the scene is kept behind the technique's name, so the line can be said
        // as it stands.
        why = std::string(TechniqueAt(technique).name) + " is not available: " + why;
        return false;
    }
    return true;
}

}  // namespace

// Size varies fastest, then lights, then technique: lights 1,5 with sizes 64,128 give (1, 64), (1,
// 128), (5, 64), (5, 128) for the first technique before the second begins. Keeping a technique's
// cells together lets RunBenchmark compare a refusal with the previous one alone. A value listed
// twice gives its cells twice.
std::vector<BenchmarkCell> BenchmarkCells(const CommandLine& commandLine) {
    const std::vector<TechniqueId> techniques =
        commandLine.techniques.empty() ? std::vector<TechniqueId>{RoomTexturesTechnique}
                                       : commandLine.techniques;
    const std::vector<int> lights =
        commandLine.lights.empty() ? std::vector<int>{2} : commandLine.lights;
    const std::vector<int> sizes =
        commandLine.sizes.empty() ? std::vector<int>{128} : commandLine.sizes;
    std::vector<BenchmarkCell> cells;
    for (const TechniqueId technique : techniques)
        for (const int n : lights)
            for (const int size : sizes) cells.push_back({technique, n, size});
    return cells;
}

// The 20 columns must stay in the order in which BenchmarkRowText writes them; a column added here
// needs its field there.
std::string BenchmarkHeader() {
    return "platform,renderer,threads,technique,lights,size,frames,p50_ms,p90_ms,p99_ms,"
           "shadow_ms,camera_ms,p999_ms,max_ms,stability,width,height,rendered_size,truth_error,"
           "truth_error_shadowed\n";
}

// Joins the quoted texts, the technique's name, the 14 numbers formatted at once and the two truth
// shares, in the header's order.
std::string BenchmarkRowText(const BenchmarkRow& row) {
    char figures[320];
    std::snprintf(figures, sizeof figures,
                  "%d,%d,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d", row.cell.lights,
                  row.cell.size, row.frames, row.p50, row.p90, row.p99, row.shadow, row.camera,
                  row.p999, row.max, row.stability, row.width, row.height, row.renderedSize);
    // A share below 0 means not measured and becomes an empty field, so the row keeps its number
    // of columns; 0.0125 is written as 0.01250.
    const auto share = [](double value) {
        if (value < 0) return std::string();
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", value);
        return std::string(text);
    };
    return CsvField(row.platform) + "," + CsvField(row.renderer) + "," + CsvField(row.threads) +
           "," + TechniqueAt(row.cell.technique).name + "," + figures + "," +
           share(row.truthError) + "," + share(row.truthErrorShadowed) + "\n";
}

FrameFigures MeasureFrames(const std::vector<double>& milliseconds) {
    // The quantiles need a sorted copy, while Stability needs the times in the order drawn, so the
    // argument itself must stay unsorted.
    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    FrameFigures figures;
    figures.p50 = SortedQuantile(sorted, 0.5);
    figures.p90 = SortedQuantile(sorted, 0.9);
    figures.p99 = SortedQuantile(sorted, 0.99);
    figures.p999 = SortedQuantile(sorted, 0.999);
    // back() on an empty vector is undefined, so no frames give a maximum of 0.
    figures.max = sorted.empty() ? 0 : sorted.back();
    figures.stability = Stability(milliseconds);
    return figures;
}

bool BeginBenchmarkCell(Scene& scene, const BenchmarkCell& cell, std::string& why) {
    // Tried first, so that a refused technique returns before the lights, the size, the camera or
    // the spin is changed for this cell.
    if (!UseTechnique(scene, cell.technique, why)) return false;
    UseSpreadLights(cell.lights);
    scene.InitGL();
    shadowTextureSize = cell.size;
    scene.camera->Reset();
    // With the program's spin off, DrawBenchmarkFrame sets the angle about y itself; the angle
    // about x stays at the 0 given here.
    spinEnabled = 0;
    spinAngleX = 0;
    spinAngleY = 0;
    return true;
}

void DrawBenchmarkFrame(Scene& scene, TechniqueId technique, int index, FrameMarks* marks) {
    // The angle comes from the index and not from a running sum, so an index gives the same
    // picture whatever was drawn before it. Index 40 gives 60 degrees, and index 240 is back at 0.
    // It must be set before BeginFrame.
    spinAngleY = std::fmod(static_cast<float>(index) * SpinStepY, 360.0f);
    const FrameInput input = scene.BeginFrame();
    View view = scene.WholeView();
    // The view is told the technique explicitly, replacing whatever WholeView filled in.
    view.technique = technique;
    scene.DrawViews(input, {&view, 1}, *scene.casters, FramePasses::All, marks);
}

std::optional<TruthComparison> MeasureBenchmarkTruth(Scene& scene, const BenchmarkCell& cell,
                                                     BenchmarkTruths& truths,
                                                     const std::function<bool()>& goOn) {
    // Draws the held frame, finds or casts its truth, draws the frame again without objects, and
    // compares the three. The order matters: the cast reads the placements this drawing leaves
    // behind, so it has to start before the objects are hidden.
    DrawBenchmarkFrame(scene, cell.technique, BenchmarkTruthFrame, nullptr);
    // Read back now, since the second drawing below replaces the picture.
    const std::vector<unsigned char> shot = ReadDrawableRgb(scene.viewWidth, scene.viewHeight);
    // The side rendered can be smaller than the size asked for, so cells of different sizes may
    // come to the same side and share one cast. The technique is left out of the key because it
    // does not change the placements.
    const int side = ShadowPassSide(cell.size, scene.viewWidth, scene.viewHeight);
    const auto key = std::make_tuple(cell.lights, side, scene.viewWidth, scene.viewHeight);
    auto kept = truths.find(key);
    if (kept == truths.end()) {
        // The placements of the frame just drawn.
        TruthCast cast;
        cast.Start(ProgramTruthScene(scene), ProgramTruthView(scene.viewWidth, scene.viewHeight, side),
                   TruthCastOnThreads);
        while (!cast.Done()) {
            // Sleeps briefly when this thread had no part to cast, instead of spinning until the
            // cast is done.
            if (!cast.CastNextPart()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Leaving here keeps no half-made cast in truths, and the objects have not been hidden
            // yet, so nothing needs restoring.
            if (goOn && !goOn()) return std::nullopt;
        }
        kept = truths.emplace(key, cast.Take()).first;
    }

    // The same frame with every object hidden: hidden casters cast nothing, and the room's
    // lighting does not depend on them.
    float shown[ObjectCount];
    for (int i = 0; i < ObjectCount; ++i) {
        // The old value is saved, not assumed, so an object that was already hidden stays hidden
        // after the restore.
        shown[i] = objectPlacements[i].visible;
        objectPlacements[i].visible = 0;
    }
    // The same index gives the same angle, so the two pictures differ by the objects and their
    // shadows alone.
    DrawBenchmarkFrame(scene, cell.technique, BenchmarkTruthFrame, nullptr);
    const std::vector<unsigned char> empty = ReadDrawableRgb(scene.viewWidth, scene.viewHeight);
    // Put back before returning, or the next cell would time a room without objects.
    for (int i = 0; i < ObjectCount; ++i) objectPlacements[i].visible = shown[i];
    return CompareWithTruth(kept->second, shot.data(), empty.data());
}

namespace {

// 4 ms gives 250 frames a second; a time of 0 or less gives 0 in place of a division by zero.
double FramesASecond(double milliseconds) { return milliseconds > 0 ? 1000 / milliseconds : 0; }

std::string CellText(const BenchmarkCell& cell) {
    return std::string(TechniqueAt(cell.technique).name) + ", " + std::to_string(cell.lights) +
           (cell.lights == 1 ? " light" : " lights") + ", S = " + std::to_string(cell.size);
}

}  // namespace

std::string BenchmarkProgressLine(int number, int count, const BenchmarkRow& row) {
    // Holds the numbers alone; the cell's text is joined as a string, so its length cannot cut the
    // line short.
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  ": median %.3f ms, %.1f frames a second, p99 %.3f ms\n", row.p50,
                  FramesASecond(row.p50), row.p99);
    return "cell " + std::to_string(number) + " of " + std::to_string(count) + ": " +
           CellText(row.cell) + figures;
}

std::string BenchmarkTable(const std::vector<BenchmarkRow>& rows) {
    std::string table = "technique  lights  size  median ms  frames/s    p99 ms\n";
    for (const BenchmarkRow& row : rows) {
        char line[160];
        // The widths match the heading line above, so both must change together; a technique name
        // longer than nine characters pushes its row to the right.
        std::snprintf(line, sizeof line, "%-9s  %6d  %4d  %9.3f  %8.1f  %8.3f\n",
                      TechniqueAt(row.cell.technique).name, row.cell.lights, row.cell.size,
                      row.p50, FramesASecond(row.p50), row.p99);
        table += line;
    }
    return table;
}

std::string BenchmarkTitle(int number, int count, const BenchmarkCell& cell) {
    return "Varonel - benchmark, cell " + std::to_string(number) + " of " +
           std::to_string(count) + ": " + CellText(cell);
}

std::string BenchmarkCellList(const std::vector<int>& numbers, int count) {
    std::string list;
    std::vector<std::string> runs;
    // Has no step of its own, because a pass takes a whole run and moves i past it: 1, 3, 4, 5, 9
    // become the runs "1", "3 to 5" and "9".
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        runs.push_back(std::to_string(numbers[i]) +
                       (last > i ? " to " + std::to_string(numbers[last]) : ""));
        i = last + 1;
    }
    // "and" goes before the last run and commas before the others, so two runs read "1 and 9" with
    // no comma.
    for (std::size_t i = 0; i < runs.size(); ++i)
        list += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
    const bool one = numbers.size() == 1;
    return std::string(one ? "cell " : "cells ") + list + " of " + std::to_string(count);
}

namespace {

// Where the rows go: a file put in place when the benchmark ends (ReplacingFile), or standard
// output. Every write is flushed, so that the first one that fails is found at once.
class RowsOutput {
public:
    // False, with the line to say, when the file cannot be written.
    bool Open(const std::string& name, std::string& error) {
        name_ = name;
        std::string why;
        if (!name_.empty() && !file_.Open(name_, why)) return Failed(why, error);
        return true;
    }
    bool Write(const std::string& text, std::string& error) {
        std::string why;
        // Failed returns false, so the expression is true after a good write and otherwise false
        // with the error filled in.
        if (!name_.empty()) return file_.Write(text, why) || Failed(why, error);
        // Cleared so that an older error is not reported as the reason; if the failing call sets
        // none, EIO stands in.
        errno = 0;
        if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
            return Failed(std::strerror(errno != 0 ? errno : EIO), error);
        return true;
    }
    // The file in its place; standard output as it is.
    bool Finish(std::string& error) {
        std::string why;
        // Until this commit the rows are not under the name asked for, so a run that returns
        // earlier does not put its file in place.
        return name_.empty() || file_.Commit(why) || Failed(why, error);
    }

private:
    // Builds the line to say, such as "cannot write out.csv: No space left on device", and returns
    // false so that callers can return it directly.
    bool Failed(const std::string& why, std::string& error) const {
        error = "cannot write " + (name_.empty() ? std::string("the rows to standard output")
                                                 : name_) +
                ": " + why;
        return false;
    }

    std::string name_;  // empty: standard output
    platform::ReplacingFile file_;
};

void Say(const std::string& line) {
    std::fprintf(stderr, "varonel: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

// Once the output is open, both an interruption and a failed write leave the cell loop by the same
// break, so the cursor source and the title are restored before the exit code is chosen.
int RunBenchmark(Scene& scene, const CommandLine& commandLine) {
#ifdef __EMSCRIPTEN__
    // The page shows standard output and offers the file as a download.
    CommandLine withFile = commandLine;
    if (withFile.csv.empty()) withFile.csv = "varonel-bench.csv";
    const CommandLine& line = withFile;
#else
    const CommandLine& line = commandLine;
#endif
    RowsOutput out;
    std::string error;
    // The header is written before the first cell, so an output that cannot be written is found
    // before time is spent measuring.
    if (!out.Open(line.csv, error) || !out.Write(BenchmarkHeader(), error)) {
        Say(error);
        return 1;
    }
    // What a person reads as the cells run: standard error, beside the rows; in the browser,
    // standard output, which the page shows (its console is for errors).
#ifdef __EMSCRIPTEN__
    std::FILE* const told = stdout;
#else
    std::FILE* const told = stderr;
#endif

    // The camera at its start pose, the mouse left out; the spin stepped by hand.
    platform::SetCursorSource({[](int& x, int& y) {
                                   x = screenWidth / 2;
                                   y = screenHeight / 2;
                               },
                               [](int, int) {}});
    // One row is reused: the three texts are filled once here, and the other fields are
    // overwritten for each cell measured.
    BenchmarkRow row;
    row.platform = PlatformName();
    row.renderer = GlText(GL_RENDERER);
    row.threads = RendererThreads(row.renderer);
    bool interrupted = false, failed = false;
    TechniqueId refused = RoomTexturesTechnique;
    const std::vector<BenchmarkCell> cells = BenchmarkCells(line);
    const int count = static_cast<int>(cells.size());
    std::vector<BenchmarkRow> done;  // the cells measured, for the table
    std::vector<int> leftOut;        // the numbers of the cells not measured
    BenchmarkTruths truths;          // the casts, for the other techniques' cells
    for (int number = 1; number <= count; ++number) {
        const BenchmarkCell& cell = cells[number - 1];
        platform::SetWindowTitle(windowHandle, BenchmarkTitle(number, count, cell).c_str());
        std::string why;
        if (!BeginBenchmarkCell(scene, cell, why)) {
            // Said once for the technique; its cells are left out.
            if (refused != cell.technique) Say(why + "; its cells are left out");
            refused = cell.technique;
            leftOut.push_back(number);
            continue;
        }

        // The warm-up, the timed frames, then the frames whose parts are timed apart. Each
        // phase after the warm-up lasts at least the frames and the seconds asked for.
        std::vector<double> frames;
        FinishedParts parts;
        int index = 0;
        // Draws until both the least count and the seconds are reached, and returns false when
        // told to end. With 100 frames and 2 seconds, frames of 4 ms run to about 500, while
        // frames of 50 ms stop at 100 after 5 seconds. The index is shared by the phases, so the
        // spin carries on from one to the next.
        const auto drawPhase = [&](int least, double seconds, FrameMarks* marks,
                                   std::vector<double>* times) {
            const auto begin = std::chrono::steady_clock::now();
            for (int drawn = 0;; ++drawn, ++index) {
                const double spent = std::chrono::duration<double>(
                                         std::chrono::steady_clock::now() - begin)
                                         .count();
                if (drawn >= least && spent >= seconds) return true;
                // Handled before the frame's clock starts, so the time spent on messages is not
                // charged to the frame.
                if (!PumpMessages()) return false;
                const auto start = std::chrono::steady_clock::now();
                DrawBenchmarkFrame(scene, cell.technique, index, marks);
                platform::SwapWindow(windowHandle);
                // Waited for after the swap and before the clock is read, so the sample covers the
                // drawing, the swap and the GL's work.
                FinishGlWork();
                if (times)
                    times->push_back(std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
            }
        };
        // A phase that is interrupted stops the chain, so the later ones are not started. The
        // parts phase keeps no frame times, since its extra waits would lengthen them.
        interrupted = !(drawPhase(WarmUpFrames, 0, nullptr, nullptr) &&
                        drawPhase(line.frames, line.benchSeconds, nullptr, &frames) &&
                        drawPhase(line.frames, line.benchSeconds, &parts, nullptr));
        if (!interrupted) {
            const FrameFigures figures = MeasureFrames(frames);
            row.cell = cell;
            row.frames = static_cast<int>(frames.size());
            row.p50 = figures.p50;
            row.p90 = figures.p90;
            row.p99 = figures.p99;
            row.p999 = figures.p999;
            row.max = figures.max;
            row.stability = figures.stability;
            row.shadow = Median(parts.shadow);
            row.camera = Median(parts.camera);
            row.width = scene.viewWidth;
            row.height = scene.viewHeight;
            row.renderedSize = scene.renderedSide;
            const std::optional<TruthComparison> truth =
                MeasureBenchmarkTruth(scene, cell, truths, PumpMessages);
            // No truth means PumpMessages said to end; the cell then counts as not measured and
            // its row is not written, though its frames were timed.
            interrupted = !truth;
            row.truthError = truth ? truth->Error() : -1;
            row.truthErrorShadowed = truth ? truth->ShadowedError() : -1;
        }
        if (!interrupted) {
            // Written as soon as the cell is measured, so a later interruption keeps the rows
            // before it.
            failed = !out.Write(BenchmarkRowText(row), error);
        }
        if (interrupted || failed) {
            // The current cell is left out with those after it. Refused cells before it are
            // already listed, so the numbers stay in increasing order: 2 refused and 4 interrupted
            // of 6 gives "cells 2 and 4 to 6 of 6".
            for (int rest = number; rest <= count; ++rest) leftOut.push_back(rest);
            break;
        }
        done.push_back(row);
        std::fputs(BenchmarkProgressLine(number, count, row).c_str(), told);
        std::fflush(told);
    }
    platform::SetCursorSource({});
    platform::SetWindowTitle(windowHandle, "Varonel");
    if (!done.empty()) {
        std::fputs(BenchmarkTable(done).c_str(), told);
        std::fflush(told);
    }

    // Returns before Finish, so a file whose write failed is not put in place.
    if (failed) {
        Say(error);
        Say("nothing written; left out: " + BenchmarkCellList(leftOut, count));
        return 1;
    }
    if (interrupted)
        Say("the benchmark was interrupted; left out: " + BenchmarkCellList(leftOut, count));
    else if (done.empty())
        Say("no cell measured; left out: " + BenchmarkCellList(leftOut, count));
    else if (!leftOut.empty())
        Say("left out: " + BenchmarkCellList(leftOut, count));
    // An interrupted run comes through here too, which is how the rows measured so far reach the
    // file.
    if (!out.Finish(error)) {
        Say(error);
        return 1;
    }
    if (!line.csv.empty()) platform::OfferFile(line.csv.c_str());
    // Techniques left out do not change the code as long as at least one cell was measured.
    return interrupted || done.empty() ? BenchmarkNotCompleteExit : 0;
}
