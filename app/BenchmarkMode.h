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

// What a person reads while the benchmark runs and after it, each with its line end: the
// progress line of a measured cell ("cell 3 of 12: cube-pcf, 2 lights, S = 128: median
// 4.210 ms, 237.5 frames a second, p99 5.100 ms"), and the table of every measured cell
// (technique, lights, size: median ms, frames a second, p99 ms).
std::string BenchmarkProgressLine(int number, int count, const BenchmarkRow& row);
std::string BenchmarkTable(const std::vector<BenchmarkRow>& rows);
// The window's title while a cell runs: "Varonel - benchmark, cell 3 of 12: cube-pcf, 2
// lights, S = 128".
std::string BenchmarkTitle(int number, int count, const BenchmarkCell& cell);

// Runs every cell in the scene of the open render window and writes the rows to the CSV file
// (standard output without one; in the browser, varonel-bench.csv by default, offered as a
// download); a progress line for each cell and, at the end, the table go to standard error
// (in the browser to standard output, which the page shows); the window's title names the
// cell that runs. A technique the context lacks is said once on standard error and its cells are
// left out. Returns the exit code: 0, also when the window is closed or the program told to
// end before the last cell (the rows so far are written); 1 when the rows cannot be written.
int RunBenchmark(Scene& scene, const CommandLine& commandLine);
