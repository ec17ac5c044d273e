/*
 * Drives platform::ReplacingFile against real files: rows go to a temporary beside the wanted
 * name, and only a commit puts them under that name. The tests compare a listing of the whole
 * working directory with the expected one, so a leftover temporary or a changed neighbour fails
 * them just as wrong content does. Some follow the sequence of open, write and commit or
 * abandonment, a parameterised group tries names that must be refused at the open, and the last
 * makes a write fail midway. The scratch directory has to come first in a test, because the names
 * are relative.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/ReplacingFile.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here; Entries tells them apart.
std::string Content(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the content is on disk before the
// caller goes on.
void Put(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
}

// Every entry of the working directory: a file by its content, anything else by its kind.
std::map<std::string, std::string> Entries() {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // The status of the entry itself, not of what it points to: a link to a regular file must
        // be listed as a link, and a dangling one must not count as missing.
        const fs::file_status status = fs::symlink_status(entry.path());
        // Content is called for regular files only; opening a FIFO to read would block until a
        // writer came.
        entries[name] = fs::is_regular_file(status) ? Content(name)
                        : fs::is_symlink(status)    ? "link"
                                                    : "other";
    }
    return entries;
}

TEST(ReplacingFile, ANewFileAppearsWholeAtTheCommitAndNotBefore) {
    testing_support::ScratchDirectory scratch;
    platform::ReplacingFile file;
    std::string why;
    ASSERT_TRUE(file.Open("rows.csv", why)) << why;
    ASSERT_TRUE(file.Write("a,b\n", why)) << why;
    ASSERT_TRUE(file.Write("1,2\n", why)) << why;
    // Both writes are already visible in the temporary while the final name does not exist yet.
    EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"rows.csv.partial", "a,b\n1,2\n"}}));
    ASSERT_TRUE(file.Commit(why)) << why;
    EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"rows.csv", "a,b\n1,2\n"}}));
}

TEST(ReplacingFile, AnExistingFileIsReplacedAtTheCommitOnly) {
    testing_support::ScratchDirectory scratch;
    Put("rows.csv", "old rows\n");
    {
        platform::ReplacingFile file;
        std::string why;
        ASSERT_TRUE(file.Open("rows.csv", why)) << why;
        ASSERT_TRUE(file.Write("new\n", why)) << why;
        EXPECT_EQ(Content("rows.csv"), "old rows\n");
        ASSERT_TRUE(file.Commit(why)) << why;
    }
    EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"rows.csv", "new\n"}}));
}

TEST(ReplacingFile, AnEndBeforeTheCommitLeavesTheNameAsItWasAndNoTemporary) {
    testing_support::ScratchDirectory scratch;
    Put("rows.csv", "old rows\n");
    {
        // No commit and no discard: the destructor at the end of this block has to remove the
        // temporary.
        platform::ReplacingFile file;
        std::string why;
        ASSERT_TRUE(file.Open("rows.csv", why)) << why;
        ASSERT_TRUE(file.Write("new\n", why)) << why;
    }
    {
        platform::ReplacingFile file;
        std::string why;
        ASSERT_TRUE(file.Open("more.csv", why)) << why;
        // The explicit way to give up; the destructor still runs after it and must cope with that.
        file.Discard();
    }
    EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"rows.csv", "old rows\n"}}));
}

TEST(ReplacingFile, ATakenTemporaryNameIsLeftAloneForTheNext) {
    testing_support::ScratchDirectory scratch;
    Put("rows.csv.partial", "someone's\n");
    platform::ReplacingFile file;
    std::string why;
    ASSERT_TRUE(file.Open("rows.csv", why)) << why;
    // The first choice exists already, so the next name gets the suffix -2 and the foreign file is
    // neither overwritten nor, after the commit, removed.
    EXPECT_EQ(file.temporaryPath(), "rows.csv.partial-2");
    ASSERT_TRUE(file.Write("rows\n", why)) << why;
    ASSERT_TRUE(file.Commit(why)) << why;
    EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"rows.csv", "rows\n"},
                                                             {"rows.csv.partial", "someone's\n"}}));
}

struct RefusedCase {
    const char* name;
    std::function<std::string()> prepare;  // makes what the name stands for; returns the name
    std::string why;
    bool posixOnly;
};

class RefusedNameTest : public ::testing::TestWithParam<RefusedCase> {};

// Nothing is opened through the name, nothing is written beside it.
TEST_P(RefusedNameTest, IsRefusedBeforeAnythingIsWritten) {
#ifdef _WIN32
    if (GetParam().posixOnly) GTEST_SKIP() << "a POSIX kind of file";
#else
    // Permission bits do not stop root, so the read-only case, the one that expects EACCES, could
    // not be refused.
    if (GetParam().why == std::strerror(EACCES) && geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    testing_support::ScratchDirectory scratch;
    const std::string name = GetParam().prepare();
    // Taken after prepare, so what the case itself made is allowed and anything the open adds or
    // changes shows up.
    const auto before = Entries();
    platform::ReplacingFile file;
    std::string why;
    EXPECT_FALSE(file.Open(name, why));
    EXPECT_EQ(why, GetParam().why);
    EXPECT_EQ(Entries(), before);
    if (fs::is_regular_file(fs::symlink_status("target.csv"))) {
        EXPECT_EQ(Content("target.csv"), "kept\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNameTest,
    ::testing::Values(
        RefusedCase{"AFolder", [] { fs::create_directory("rows.csv"); return std::string("rows.csv"); },
                    "not a regular file", false},
        RefusedCase{"AMissingFolder", [] { return std::string("no/such/rows.csv"); },
                    std::strerror(ENOENT), false},
#ifndef _WIN32
        RefusedCase{"AFifo", [] { mkfifo("rows.csv", 0600); return std::string("rows.csv"); },
                    "not a regular file", true},
        RefusedCase{"ADevice", [] { return std::string("/dev/full"); }, "not a regular file", true},
        RefusedCase{"ALinkToAFile",
                    [] {
                        Put("target.csv", "kept\n");
                        fs::create_symlink("target.csv", "rows.csv");
                        return std::string("rows.csv");
                    },
                    "a symbolic link, which is not replaced", true},
        RefusedCase{"ADanglingLink",
                    [] {
                        // The target is never made. The expected reason is the same as for a
                        // working link, so the link itself must be examined, not followed to a
                        // missing file.
                        fs::create_symlink("nowhere.csv", "rows.csv");
                        return std::string("rows.csv");
                    },
                    "a symbolic link, which is not replaced", true},
        RefusedCase{"AReadOnlyFile",
                    [] {
                        Put("rows.csv", "kept\n");
                        // Replaces all the permission bits, leaving no write permission. On POSIX
                        // a rename over a file needs write permission on the folder only, so the
                        // file's own permission has to be checked for this refusal.
                        fs::permissions("rows.csv", fs::perms::owner_read);
                        return std::string("rows.csv");
                    },
                    std::strerror(EACCES), true},
#endif
        RefusedCase{"AnEmptyName", [] { return std::string(); }, std::strerror(ENOENT), false}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A write beyond the file size limit fails at once with the system's reason; nothing is left,
// neither under the name nor beside it.
TEST(ReplacingFile, AWriteBeyondTheFileSizeLimitFailsAndLeavesNothing) {
    testing_support::ScratchDirectory scratch;
    platform::ReplacingFile file;
    std::string why;
    ASSERT_TRUE(file.Open("rows.csv", why)) << why;
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool first = file.Write(std::string(60, 'a'), why);
    // The first 60 bytes fit under the limit of 100; these would bring the file to 120, so this
    // write must fail.
    const bool second = file.Write(std::string(60, 'b'), why);
    // Kept apart because the next write is handed the same string.
    const std::string secondWhy = why;
    const bool third = file.Write("c", why);
    // The limit and the signal handler belong to the whole process, so both are restored before
    // any expectation can report and write output of its own.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(secondWhy, std::strerror(EFBIG));
    EXPECT_FALSE(third);
    // The limit is lifted by now, yet the commit still fails with the earlier reason: a failed
    // write is remembered, and an incomplete file never gets the final name.
    EXPECT_FALSE(file.Commit(why));
    EXPECT_EQ(why, std::strerror(EFBIG));
    // The object is still alive here, so the temporary is gone before its destructor runs.
    EXPECT_TRUE(Entries().empty());
}
#endif

}  // namespace
