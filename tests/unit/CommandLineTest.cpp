/*
 * Runs ParseCommandLine on command lines built in memory and compares the options it fills in, or
 * the message it gives, with the expected ones. The tests go through one helper that turns a list
 * of words into the count and pointer array the parser takes. Accepted lines are checked option by
 * option in tests of their own. Refused ones are rows of a table, run one by one through a single
 * parameterized test that compares the whole message.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Takes the words by value because it puts a program name in front of them, so callers list just
// the arguments. The pointers in argv point into these strings, so the insertion has to come
// before they are collected, and they are valid only until this returns.
bool Parse(std::vector<std::string> words, CommandLine& line, std::string& error) {
    words.insert(words.begin(), "varonel");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error);
}

TEST(CommandLine, NoArgumentsChangeNothing) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({}, line, error));
    EXPECT_FALSE(line.width || line.height || line.fullscreen || line.language);
    EXPECT_TRUE(line.lights.empty() && line.sizes.empty() && line.techniques.empty());
    EXPECT_FALSE(line.help || line.bench);
}

TEST(CommandLine, EveryOptionWithItsValueEitherWay) {
    CommandLine line;
    std::string error;
    // Mixes the two spellings, value as the next word and value after "=", in one line, so a value
    // taken wrongly would also upset the options after it.
    ASSERT_TRUE(Parse({"--width", "1024", "--height=768", "--fullscreen", "m", "--language=1",
                       "--lights", "0", "--size=512", "--technique", "cube-pcf"},
                      line, error))
        << error;
    EXPECT_EQ(line.width, 1024);
    EXPECT_EQ(line.height, 768);
    EXPECT_EQ(line.fullscreen, 'm');
    EXPECT_EQ(line.language, 1);
    // Braces make a list of one element, the number 0. An explicit zero is thus told apart from
    // the empty list left when the option is absent.
    EXPECT_EQ(line.lights, std::vector<int>{0});
    EXPECT_EQ(line.sizes, std::vector<int>{512});
    EXPECT_EQ(line.techniques, std::vector<TechniqueId>{CubeMapsPcfTechnique});
}

TEST(CommandLine, TheBenchmarkTakesListsFramesAndAFile) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({"--bench", "--frames", "30", "--lights", "2,10", "--size", "128,512",
                       "--technique", "textures,cube", "--csv", "f.csv"},
                      line, error))
        << error;
    EXPECT_TRUE(line.bench);
    EXPECT_EQ(line.frames, 30);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(line.lights, (std::vector<int>{2, 10}));
    EXPECT_EQ(line.sizes, (std::vector<int>{128, 512}));
    EXPECT_EQ(line.techniques,
              (std::vector<TechniqueId>{RoomTexturesTechnique, CubeMapsTechnique}));
    EXPECT_EQ(line.csv, "f.csv");
    EXPECT_EQ(line.benchSeconds, 2);  // the default minimum a cell runs for
}

TEST(CommandLine, TheBenchmarksSecondsAreAWholeOrDecimalNumberFromZero) {
    // Both ends of the range, 0 and 600, are accepted. Exact comparison works because 0.25 is a
    // quarter, which a double holds without rounding.
    for (const auto& [text, seconds] : std::vector<std::pair<std::string, double>>{
             {"0", 0}, {"0.25", 0.25}, {"2", 2}, {"600", 600}}) {
        CommandLine line;
        std::string error;
        ASSERT_TRUE(Parse({"--bench", "--bench-seconds", text}, line, error)) << error;
        EXPECT_EQ(line.benchSeconds, seconds) << text;
    }
}

struct BadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    std::vector<std::string> words;
    const char* error;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLineTest, IsRefusedSayingWhy) {
    CommandLine line;
    std::string error;
    // EXPECT, not ASSERT, so the message is still compared when a bad line is accepted.
    EXPECT_FALSE(Parse(GetParam().words, line, error));
    EXPECT_EQ(error, GetParam().error);
}

// Several rows fail on form or context, not on amount: "1e1" would be 10, inside 0 to 600, and
// "--bench-seconds=0" is refused for lack of --bench though 0 is in range. A bad list is quoted
// whole, as "1,,2", not just its empty item.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(
        BadCase{"Unknown", {"--colour", "red"}, "unknown option \"--colour\""},
        BadCase{"NotAnOption", {"data"}, "unknown option \"data\""},
        BadCase{"MissingValue", {"--width"}, "--width needs a value"},
        BadCase{"NotANumber", {"--width", "wide"}, "--width: \"wide\" is not a size from 0 up"},
        BadCase{"NegativeSize", {"--height=-600"},
                "--height: \"-600\" is not a size from 0 up"},
        BadCase{"NumberWithSuffix", {"--width", "800px"},
                "--width: \"800px\" is not a size from 0 up"},
        BadCase{"EleventhLight", {"--lights", "11"}, "--lights: \"11\" is not 0 to 10 lights"},
        BadCase{"SizeNotAPowerOfTwo", {"--size", "100"},
                "--size: \"100\" is not a power of two from 1 to 512"},
        BadCase{"SizeTooLarge", {"--size", "1024"},
                "--size: \"1024\" is not a power of two from 1 to 512"},
        BadCase{"EmptyListItem", {"--bench", "--lights", "1,,2"},
                "--lights: \"1,,2\" is not 0 to 10 lights"},
        BadCase{"Technique", {"--technique", "stencil"},
                "--technique: \"stencil\" is not textures, cube or cube-pcf"},
        BadCase{"Fullscreen", {"--fullscreen", "yes"}, "--fullscreen: \"yes\" is not y, n or m"},
        BadCase{"Language", {"--language", "2"}, "--language: \"2\" is not 0 or 1"},
        BadCase{"ListWithoutBench", {"--lights", "1,2"},
                "--lights takes a list only with --bench"},
        BadCase{"FramesWithoutBench", {"--frames", "30"}, "--frames belongs to --bench"},
        BadCase{"SecondsWithoutBench", {"--bench-seconds=0"},
                "--bench-seconds belongs to --bench"},
        BadCase{"NegativeSeconds", {"--bench", "--bench-seconds", "-1"},
                "--bench-seconds: \"-1\" is not a number of seconds from 0 to 600"},
        BadCase{"SecondsBeyondTheBound", {"--bench", "--bench-seconds", "600.5"},
                "--bench-seconds: \"600.5\" is not a number of seconds from 0 to 600"},
        BadCase{"SecondsInExponentForm", {"--bench", "--bench-seconds", "1e1"},
                "--bench-seconds: \"1e1\" is not a number of seconds from 0 to 600"},
        BadCase{"SecondsWithABarePoint", {"--bench", "--bench-seconds", "2."},
                "--bench-seconds: \"2.\" is not a number of seconds from 0 to 600"},
        BadCase{"NoFrames", {"--bench", "--frames", "0"},
                "--frames: \"0\" is not a number of frames from 1 to 100000"},
        BadCase{"ValueForAFlag", {"--help=yes"}, "--help: \"yes\" is not a value it takes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
