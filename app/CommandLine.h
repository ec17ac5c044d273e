// The program's command line. Without arguments the program starts exactly as its settings
// file says; each option overrides one setting or sets one part of the start state:
//
//   --width N, --height N        the window's inside (as init.txt's width and height)
//   --fullscreen y|n|m           fullscreen, a window, or ask (as init.txt's fullscreen)
//   --language 0|1               English or Slovak
//   --lights N                   0 to 10 lights, spread in front of the room
//   --size S                     the shadow texture size, a power of two from 1 to 512
//   --technique NAME             a technique of the table (scene/TechniqueTable.h):
//                                textures, cube or cube-pcf
//   --bench [--frames N] [--bench-seconds S] [--csv FILE]
//                                the benchmark: no questions, a window, a fixed camera and
//                                spin, each of --lights, --size and --technique may be a list
//                                (--lights 1,2,5,10), at least N frames and S seconds per
//                                cell, one CSV row a cell
//   --help                       the usage on standard output
//
// An option's value follows it as the next argument or after '=' (--size=256).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scene/techniques/TechniqueTable.h"

struct CommandLine {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<char> fullscreen;  // 'y', 'n' or 'm'
    std::optional<int> language;     // 0 English, 1 Slovak
    std::vector<int> lights;         // empty: as the program starts; one value unless bench
    std::vector<int> sizes;
    std::vector<TechniqueId> techniques;  // rows of the technique table
    bool help = false;
    bool bench = false;
    int frames = 100;          // per benchmark cell, at least
    double benchSeconds = 2;   // per benchmark cell, at least, after its warm-up
    std::string csv;           // empty: the rows go to standard output
};

constexpr int MaxBenchFrames = 100000;
constexpr double MaxBenchSeconds = 600;

// False, with one line saying what is wrong (without a line end), for an unknown option, a
// missing or malformed value, a value out of its range, or a list outside --bench.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine,
                      std::string& error);

// The usage text, every option on a line of its own, ending with a line end; valid until the
// next call.
const char* CommandLineUsage();
