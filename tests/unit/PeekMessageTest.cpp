// PeekMessage as every backend shares it: the queue first, the posted quit once the queue is
// empty, and a termination signal as one WM_CLOSE behind what was already queued.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Platform.h"

namespace {

// Everything PeekMessage hands out until it says the queue is empty; a queue that never
// empties stops at a few more messages than any test queues.
std::vector<Message> PeekAll() {
    std::vector<Message> taken;
    Message m;
    while (taken.size() < 16 && platform::PeekMessage(m)) taken.push_back(m);
    return taken;
}

std::vector<unsigned int> Kinds(const std::vector<Message>& messages) {
    std::vector<unsigned int> kinds;
    for (const Message& m : messages) kinds.push_back(m.message);
    return kinds;
}

class PeekMessageTest : public ::testing::Test {
protected:
    void SetUp() override { PeekAll(); }
    void TearDown() override { PeekAll(); }
};

TEST_F(PeekMessageTest, QueuedMessagesComeFirstAndThePostedQuitOnce) {
    platform::queue::Post(WM_SIZE, 0, 7);
    platform::PostQuitMessage(3);
    platform::queue::Post(WM_CLOSE);
    const std::vector<Message> taken = PeekAll();
    ASSERT_EQ(Kinds(taken), (std::vector<unsigned int>{WM_SIZE, WM_CLOSE, WM_QUIT}));
    EXPECT_EQ(taken[0].lParam, 7);
    EXPECT_EQ(taken[2].wParam, 3u);
    EXPECT_TRUE(PeekAll().empty());
}

#ifndef _WIN32
// Every later signal finds the close already handed out: the program is on its way out.
TEST_F(PeekMessageTest, ATerminationSignalIsOneCloseBehindWhatWasQueued) {
    platform::CatchTerminationSignals();
    platform::SetTerminationDeferred(true);
    platform::queue::Post(WM_SIZE);
    std::raise(SIGTERM);
    EXPECT_EQ(Kinds(PeekAll()), (std::vector<unsigned int>{WM_SIZE, WM_CLOSE}));
    std::raise(SIGINT);
    EXPECT_TRUE(PeekAll().empty());
    platform::SetTerminationDeferred(false);
}

// Before the main loop (start-up, a load that waits on a file) nobody reads the close: the
// signal ends the process there and then, as a normal end.
TEST(TerminationSignal, OutsideTheMainLoopEndsTheProcessWithExitCodeZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                platform::CatchTerminationSignals();
                std::raise(signal);
                std::_Exit(7);  // not reached
            },
            ::testing::ExitedWithCode(0), "")
            << signal;
    }
}

// A signal that the main loop has not read yet when a box is about to open (one the frame
// opens, or one after the loop gave the deferral up to make the window anew) ends the process
// before the box: exit code 0, and no box, which no one would answer. Without a display the
// box could not open either, and the call would go on to the end below.
TEST(TerminationSignal, OnePendingWhenABoxIsAboutToOpenEndsTheProcessInstead) {
    for (const bool deferredAtTheBox : {true, false}) {
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                platform::CatchTerminationSignals();
                platform::SetTerminationDeferred(true);
                std::raise(SIGTERM);
                platform::SetTerminationDeferred(deferredAtTheBox);
                platform::ShowMessage("Window is too large.", "Error",
                                      platform::MessageButtons::Ok, platform::MessageIcon::Error);
                std::_Exit(7);  // not reached
            },
            ::testing::ExitedWithCode(0), "^Error: Window is too large.\n$")
            << (deferredAtTheBox ? "deferred" : "no longer deferred");
    }
}

// A write beyond the file size limit fails with EFBIG instead of ending the program.
[[noreturn]] void WriteBeyondTheFileSizeLimit() {
    platform::CatchTerminationSignals();
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::FILE* file = std::tmpfile();
    char bytes[4096] = {};
    const bool failed = file == nullptr || std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes ||
                        std::fflush(file) != 0;
    std::_Exit(failed && errno == EFBIG ? 3 : 4);
}

TEST(TerminationSignal, AWriteBeyondTheFileSizeLimitFailsAndTheProgramGoesOn) {
    EXPECT_EXIT(WriteBeyondTheFileSizeLimit(), ::testing::ExitedWithCode(3), "");
}
#endif

}  // namespace
