// File names in message texts: UTF-8 names become Windows-1250 so that the one conversion of
// the platform layer shows them as written; every other name keeps its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/NameText.h"
#include "platform/Platform.h"

namespace {

TEST(MessageTextOfName, GivesUtf8NamesInWindows1250AndLeavesOthersAsTheyAre) {
    struct Case {
        const char* label;
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"ASCII", "data/wall.bmp", "data/wall.bmp"},
        {"UTF-8 Slovak", "data/\xc5\xbelt\xc3\xbd.bmp", "data/\x9elt\xfd.bmp"},
        {"UTF-8 euro sign and quotes", "\xe2\x82\xac\xe2\x80\x9ex\xe2\x80\x9c", "\x80\x84x\x93"},
        {"Windows-1250 already", "data/\x9elt\xfd.bmp", "data/\x9elt\xfd.bmp"},
        {"UTF-8 beyond Windows-1250", "data/\xe6\x97\xa5.bmp", "data/\xe6\x97\xa5.bmp"},
        {"UTF-8 cut short", "a\xc5", "a\xc5"},
        {"overlong UTF-8", "\xc0\xaf", "\xc0\xaf"},
        // Overlong three- and four-byte forms of U+00E1 (which Windows-1250 has), alone and
        // beside a well-formed character.
        {"overlong three-byte UTF-8", "\xe0\x83\xa1", "\xe0\x83\xa1"},
        {"overlong four-byte UTF-8", "\xf0\x80\x83\xa1", "\xf0\x80\x83\xa1"},
        {"overlong beside UTF-8", "\xc5\xbe\xe0\x83\xa1", "\xc5\xbe\xe0\x83\xa1"},
        {"UTF-8 at the end", "data/\xc5\xbe", "data/\x9e"},
        {"UTF-8 surrogate", "\xed\xa0\x80", "\xed\xa0\x80"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageTextOfName(c.name.c_str()), c.text) << c.label;
    EXPECT_EQ(MessageTextOfName(nullptr), "");
    // What standard error and the boxes show: the UTF-8 name as it was written.
    EXPECT_EQ(platform::Cp1250ToUtf8(MessageTextOfName("\xc5\xbelt\xc3\xbd")), "\xc5\xbelt\xc3\xbd");
}

}  // namespace
