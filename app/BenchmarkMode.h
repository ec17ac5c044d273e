// The benchmark mode (--bench): the program's own frame timed on whatever platform it runs
// on, so that Linux, Windows and the browser are measured alike. From a fixed camera pose
// (the start pose, the mouse left out) and with the spin advanced by a fixed angle a frame,
// every platform draws the same frames. For each cell (technique x lights x size, in that
// order) it draws a warm-up, then frames until it has drawn at least the given number and
// spent at least the given seconds on them (--frames, --bench-seconds), each frame with its
// swap and the GL's work waited for (FinishGlWork), and writes one CSV row:
//
//   platform,renderer,threads,technique,lights,size,frames,p50_ms,p90_ms,p99_ms,shadow_ms,
//   camera_ms,p999_ms,max_ms,stability,width,height,rendered_size,truth_error,
//   truth_error_shadowed
//
// p50 to p999 are quantiles of the frame times, max the slowest frame. stability: the frames
// in the order drawn, cut into five consecutive slices of equal count (the first ones a frame
// longer where the count does not divide), the median of the slowest slice over the median of
// the fastest (1 is a steady cell). width and height are the drawable the frames filled.
// size is the shadow texture size asked for, rendered_size the side the renders drew: the
// drawable may hold the room's squares below the size (ShadowPassSide), and the cube maps
// draw nothing without lights (0).
// shadow_ms and camera_ms are the medians of the two parts of the frame (FramePart), from
// frames of their own drawn after the timed ones by the same rule, each part timed on the
// clock between two waits for the GL's work (FinishGlWork), so that each part's work is
// charged to it. GL timer queries are not taken: llvmpipe's do not always time the work (a
// frame without lights timed its camera view at 0.098 ms, which takes 1.9 ms waited for), and
// WebGL's EXT_disjoint_timer_query, which headless Chromium offers, timed 2,000
// full-canvas clears at 0.001 ms under SwiftShader.
// truth_error and truth_error_shadowed: after its frames, the cell's frame with the spin held
// at BenchmarkTruthFrame against the ray cast of its placements (scene/truth/ShadowTruth.h),
// the share of compared interior room pixels whose level is not the truth's, and the same
// share among the pixels some light misses; the same frame on every platform, so that each
// platform's picture is measured as its frame time is.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/CommandLine.h"
#include "scene/truth/ShadowTruth.h"

struct Scene;
class FrameMarks;

struct BenchmarkCell {
    TechniqueId technique = RoomTexturesTechnique;
    int lights = 2;
    int size = 128;
};

// The cells of a command line, with the program's start values where it names none.
std::vector<BenchmarkCell> BenchmarkCells(const CommandLine& commandLine);

// The CSV header line and one row, each with its line end. Text fields that hold a comma or
// a quote are quoted.
std::string BenchmarkHeader();
struct BenchmarkRow {
    std::string platform;
    std::string renderer;
    std::string threads;
    BenchmarkCell cell;
    int frames = 0;
    double p50 = 0, p90 = 0, p99 = 0, shadow = 0, camera = 0;
    double p999 = 0, max = 0, stability = 0;
    int width = 0, height = 0;  // the drawable
    int renderedSize = 0;       // the side the last frame's renders drew (Scene::renderedSide)
    // The cell's held frame against the ray cast (MeasureBenchmarkTruth); empty fields while
    // below 0.
    double truthError = -1, truthErrorShadowed = -1;
};
std::string BenchmarkRowText(const BenchmarkRow& row);

// The figures of a cell's frame times (milliseconds, in the order drawn): the quantiles, the
// slowest frame and the stability (see above; 1 for fewer than two slices, 0 where the
// fastest slice's median is 0). With fewer than five frames each frame is a slice.
struct FrameFigures {
    double p50 = 0, p90 = 0, p99 = 0, p999 = 0, max = 0, stability = 0;
};
FrameFigures MeasureFrames(const std::vector<double>& milliseconds);

// Sets the scene up for a cell: its technique (false, with the reason, when the context lacks
// it), its lights spread in front of the room, its shadow texture size, the camera at its
// start pose and the spin at rest, turned by hand (DrawBenchmarkFrame) alone.
bool BeginBenchmarkCell(Scene& scene, const BenchmarkCell& cell, std::string& why);
// One frame of a benchmark cell, without its swap: the spin at the frame's fixed angle (frame
// `index` of the cell, the warm-up's first being 0), then the program's frame, its one view
// under the technique. The marks, if any, hear of its two parts.
void DrawBenchmarkFrame(Scene& scene, TechniqueId technique, int index, FrameMarks* marks);

// The frame a cell's truth is measured at (DrawBenchmarkFrame's index): the spin held where
// it has turned the objects well away from their rest.
constexpr int BenchmarkTruthFrame = 40;

// The ray casts of the held frame, by lights, the side the passes render and the drawable:
// every technique's cell of those draws the same placements.
using BenchmarkTruths = std::map<std::tuple<int, int, int, int>, ShadowTruth>;
// A cell's held frame against the ray cast of its placements: the frame, then the same frame
// with every object hidden, each drawn under the cell's technique. The cast is taken from
// `truths` or made and kept there; goOn, if given, is asked between its parts, and when it
// says no the measurement ends without a figure (as it does then).
std::optional<TruthComparison> MeasureBenchmarkTruth(Scene& scene, const BenchmarkCell& cell,
                                                     BenchmarkTruths& truths,
                                                     const std::function<bool()>& goOn = {});

// What a person reads while the benchmark runs and after it, each with its line end: the
// progress line of a measured cell ("cell 3 of 12: cube-pcf, 2 lights, S = 128: median
// 4.210 ms, 237.5 frames a second, p99 5.100 ms"), and the table of every measured cell
// (technique, lights, size: median ms, frames a second, p99 ms).
std::string BenchmarkProgressLine(int number, int count, const BenchmarkRow& row);
std::string BenchmarkTable(const std::vector<BenchmarkRow>& rows);
// The window's title while a cell runs: "Varonel - benchmark, cell 3 of 12: cube-pcf, 2
// lights, S = 128".
std::string BenchmarkTitle(int number, int count, const BenchmarkCell& cell);

// "cell 3 of 12", "cells 3 to 12 of 12", "cells 1, 3 to 5 and 9 of 12": the cells by their
// numbers (in increasing order), of count.
std::string BenchmarkCellList(const std::vector<int>& numbers, int count);

// The exit code of a benchmark that did not measure what it was asked for: it was
// interrupted (the close button, Escape, a termination signal), or no technique it was asked
// for is available here.
constexpr int BenchmarkNotCompleteExit = 3;

// Runs every cell in the scene of the open render window and writes the rows to the CSV file
// (standard output without one; in the browser, varonel-bench.csv by default, offered as a
// download). The file is written beside its name and put in place at the end (ReplacingFile):
// a name that is no regular file, or a symbolic link, is refused before any cell runs, and a
// write that fails ends the benchmark at once, with the system's reason, leaving no file. A
// progress line for each cell and, at the end, the table go to standard error (in the browser
// to standard output, which the page shows); the window's title names the cell that runs. A
// technique the context lacks is said once on standard error and its cells are left out;
// every cell left out is named in one line at the end. Returns the exit code: 0 when every
// cell was measured or left out for its technique alone; BenchmarkNotCompleteExit when the
// benchmark was interrupted or measured no cell (the rows so far are written); 1 when the
// rows cannot be written.
int RunBenchmark(Scene& scene, const CommandLine& commandLine);
