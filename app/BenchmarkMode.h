// The benchmark mode (--bench): the program's own frame timed on whatever platform it runs
// on, so that Linux, Windows and the browser are measured alike. From a fixed camera pose
// (the start pose, the mouse left out) and with the spin advanced by a fixed angle a frame,
// every platform draws the same frames. For each cell (technique x lights x size, in that
// order) it draws a warm-up, then the given number of frames, each with its swap and a
// glFinish, and writes one CSV row:
//
//   platform,renderer,threads,technique,lights,size,frames,p50_ms,p90_ms,p99_ms,shadow_ms,camera_ms
//
// shadow_ms and camera_ms are the medians of the two parts of the frame (FramePart): from GL
// timer queries in the same frames where the context has them (OpenGL 3.3 or
// GL_ARB_timer_query), otherwise from as many frames again, drawn after the timed ones with
// the GL work finished between the parts.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"

struct Scene;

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
};
std::string BenchmarkRowText(const BenchmarkRow& row);

// Runs every cell in the scene of the open render window and writes the rows to the CSV file
// (standard output without one; in the browser, varonel-bench.csv by default, offered as a
// download). A technique the context lacks is said once on standard error and its cells are
// left out. Returns the exit code: 0, also when the window is closed or the program told to
// end before the last cell (the rows so far are written); 1 when the rows cannot be written.
int RunBenchmark(Scene& scene, const CommandLine& commandLine);
