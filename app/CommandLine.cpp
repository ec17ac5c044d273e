/*
 * Turns the program's arguments into a CommandLine, or into one line of error naming the option at
 * fault. ParseCommandLine walks the arguments once, and small strict readers check a value's text
 * before it is stored. Rules that join several options, such as those that need --bench, are
 * checked after the walk, so the order of the options does not matter. Technique names in the
 * usage and the errors come from the technique table and follow its changes.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Before and after the --technique line, whose names come from the technique table.
constexpr const char* UsageHead =
    "usage: varonel [options]\n"
    "  --width N, --height N      the window's inside in pixels (0: 800 x 600)\n"
    "  --fullscreen y|n|m         fullscreen, a window, or ask at the start\n"
    "  --language 0|1             0 English, 1 Slovak\n"
    "  --lights N                 0 to 10 lights at the start\n"
    "  --size S                   shadow texture size: 1, 2, 4, ..., 512\n";
// Starts with the indented text that explains --technique, whose own line CommandLineUsage puts in
// front. The defaults and limits here are plain text and must be changed by hand along with the
// constants they describe.
constexpr const char* UsageTail =
    "                             shadows in the room's textures, or cube shadow maps\n"
    "                             (hard, or with 3 x 3 percentage-closer filtering)\n"
    "  --bench [--frames N] [--bench-seconds S] [--csv FILE]\n"
    "                             time the frame and end: --lights, --size and --technique\n"
    "                             then take lists (--lights 1,2,5,10); a cell runs for at\n"
    "                             least N frames (default 100) and S seconds (default 2,\n"
    "                             0 to 600) after its warm-up; rows as CSV to FILE (an\n"
    "                             existing file is replaced; a symbolic link, or a name\n"
    "                             that is no regular file, is refused) or standard output;\n"
    "                             exit code 3 when interrupted or no cell could be measured\n"
    "  --help                     this text\n"
    "Options override data/init.txt; without any the program starts as that file says.\n";

// A whole decimal integer in [low, high], nothing before or after it.
bool ReadInteger(const std::string& text, long low, long high, int& value) {
    // The character check refuses what strtol would let through, such as " 5" or "+5". A minus
    // sign in the wrong place, as in "1-2", stops strtol early and is caught by the test of end.
    // On failure value is left as it was.
    if (text.empty() || text.size() > 12) return false;
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '-') return false;
    errno = 0;
    char* end = nullptr;
    // Twelve characters can still exceed a long of 32 bits; strtol then sets errno, which was
    // cleared above so that an older error cannot refuse a good number.
    const long read = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || read < low || read > high) return false;
    value = static_cast<int>(read);
    return true;
}

// A decimal number of seconds in [0, high]: digits with an optional fraction ("2", "0.5").
bool ReadSeconds(const std::string& text, double high, double& value) {
    if (text.empty() || text.size() > 12 || text.front() == '.' || text.back() == '.')
        return false;
    int points = 0;
    // Digits and points alone get through, which keeps out forms strtod accepts, such as "1e3",
    // "inf" and "nan". A minus sign is refused too, so the lower bound of 0 needs no test. "0.5"
    // passes, while ".5", "5." and "1.2.3" do not.
    for (const char c : text) {
        if (c == '.') ++points;
        else if (c < '0' || c > '9') return false;
    }
    if (points > 1) return false;
    const double read = std::strtod(text.c_str(), nullptr);
    if (read > high) return false;
    value = read;
    return true;
}

// Empty items are kept: "1,,5" gives three items and an empty text gives one. The number readers
// refuse an empty item, so a stray comma in --lights or --size is an error.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type comma = text.find(',', start);
        // For the last item comma is npos, and the huge length left by the subtraction makes
        // substr take the rest. After a trailing comma start equals the text's size, which substr
        // allows and answers with an empty item.
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// A power of two has a single bit set, which value - 1 clears: 64 & 63 is 0, while 96 & 95 is 64.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

}  // namespace

const char* CommandLineUsage() {
    // Static, so the pointer returned outlives the call; the next call rebuilds the text, and an
    // earlier pointer must not be used after it.
    static std::string usage;
    usage = std::string(UsageHead) + "  --technique " + TechniqueNames() + "\n" + UsageTail;
    return usage.c_str();
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine,
                      std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse stays. After a failure the fields
    // read before the error remain set, so the result is meant for use after true alone.
    commandLine = CommandLine{};
    const char* benchOnly = nullptr;  // the first option given that belongs to --bench
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i] ? argv[i] : "";
        std::optional<std::string> value;
        // Splits at the first equals sign, and for options with two dashes alone: "--csv=a=b"
        // gives the value "a=b".
        if (const std::string::size_type equals = option.find('=');
            option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.erase(equals);
        }
        // Prefers the text after the equals sign, even an empty one, and otherwise takes the next
        // argument. Moving i past that argument keeps the loop from reading it as an option.
        const auto takeValue = [&]() -> bool {
            if (value) return true;
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                error = option + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Reads *value, so it may be called only once a value is present. The whole text is
        // quoted, even when one item of a list is wrong: --size: "64,100" is not a power of two
        // from 1 to 512.
        const auto malformed = [&](const char* expected) {
            error = option + ": \"" + *value + "\" is not " + expected;
            return false;
        };

        if (option == "--help" || option == "-h") {
            // Reached by forms such as --bench=1: a switch takes no value.
            if (value) return malformed("a value it takes");
            commandLine.help = true;
        } else if (option == "--bench") {
            if (value) return malformed("a value it takes");
            commandLine.bench = true;
        } else if (option == "--width" || option == "--height") {
            if (!takeValue()) return false;
            int size = 0;
            if (!ReadInteger(*value, 0, INT_MAX, size)) return malformed("a size from 0 up");
            (option == "--width" ? commandLine.width : commandLine.height) = size;
        } else if (option == "--fullscreen") {
            if (!takeValue()) return false;
            if (*value != "y" && *value != "n" && *value != "m") return malformed("y, n or m");
            commandLine.fullscreen = (*value)[0];
        } else if (option == "--language") {
            if (!takeValue()) return false;
            if (*value != "0" && *value != "1") return malformed("0 or 1");
            commandLine.language = (*value)[0] - '0';
        } else if (option == "--lights") {
            if (!takeValue()) return false;
            // A repeated option replaces the earlier list instead of adding to it, so the last one
            // given counts.
            commandLine.lights.clear();
            for (const std::string& item : SplitList(*value)) {
                int lights = 0;
                if (!ReadInteger(item, 0, 10, lights)) return malformed("0 to 10 lights");
                commandLine.lights.push_back(lights);
            }
        } else if (option == "--size") {
            if (!takeValue()) return false;
            commandLine.sizes.clear();
            for (const std::string& item : SplitList(*value)) {
                int size = 0;
                if (!ReadInteger(item, 1, 512, size) || !IsPowerOfTwo(size))
                    return malformed("a power of two from 1 to 512");
                commandLine.sizes.push_back(size);
            }
        } else if (option == "--technique") {
            if (!takeValue()) return false;
            commandLine.techniques.clear();
            for (const std::string& item : SplitList(*value)) {
                const std::optional<TechniqueId> technique = FindTechnique(item);
                if (!technique) {
                    // "textures, cube or cube-pcf"
                    std::string names = TechniqueNames(", ");
                    const std::string::size_type last = names.rfind(", ");
                    // With a single technique in the table there is no separator to replace, and
                    // the name stands alone.
                    if (last != std::string::npos) names.replace(last, 2, " or ");
                    return malformed(names.c_str());
                }
                commandLine.techniques.push_back(*technique);
            }
        } else if (option == "--frames") {
            if (!takeValue()) return false;
            // The limit in the message is written out, so it must be kept equal to MaxBenchFrames.
            if (!ReadInteger(*value, 1, MaxBenchFrames, commandLine.frames))
                return malformed("a number of frames from 1 to 100000");
            if (!benchOnly) benchOnly = "--frames";
        } else if (option == "--bench-seconds") {
            if (!takeValue()) return false;
            if (!ReadSeconds(*value, MaxBenchSeconds, commandLine.benchSeconds))
                return malformed("a number of seconds from 0 to 600");
            if (!benchOnly) benchOnly = "--bench-seconds";
        } else if (option == "--csv") {
            if (!takeValue()) return false;
            if (value->empty()) return malformed("a file name");
            commandLine.csv = *value;
            if (!benchOnly) benchOnly = "--csv";
        } else {
            error = "unknown option \"" + option + "\"";
            return false;
        }
    }
    // Checked after the loop, so --bench may come after the options that need it.
    if (!commandLine.bench) {
        if (benchOnly) {
            error = std::string(benchOnly) + " belongs to --bench";
            return false;
        }
        // Outside the benchmark a single value is expected for each of these. If several hold
        // lists, the first in this order is named, whatever their order on the command line.
        const char* listed = commandLine.lights.size() > 1     ? "--lights"
                             : commandLine.sizes.size() > 1     ? "--size"
                             : commandLine.techniques.size() > 1 ? "--technique"
                                                                 : nullptr;
        if (listed) {
            error = std::string(listed) + " takes a list only with --bench";
            return false;
        }
    }
    return true;
}
