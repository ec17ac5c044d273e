// The message queue every backend delivers from: order, the posted quit, how keys and buttons
// become messages, and the line a message box writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Platform.h"

namespace {

// Takes messages until the queue has none left. A posted quit is not among them; it has to be
// fetched with TakeQuit.
std::vector<Message> TakeAll() {
    std::vector<Message> taken;
    Message m;
    while (platform::queue::Take(m)) taken.push_back(m);
    return taken;
}

class MessageQueueTest : public ::testing::Test {
protected:
    // The queue is shared by the whole process, so each test starts by dropping ordinary messages
    // and any quit that is still pending.
    void SetUp() override {
        platform::queue::Clear();
        Message m;
        while (platform::queue::TakeQuit(m)) {}
    }
    void TearDown() override {
        SetUp();
        // A handler may capture a test's local variables by reference, so it must not stay
        // installed once the test is over.
        platform::SetMessageHandler({});
    }
};

TEST_F(MessageQueueTest, DeliversInOrderAndTheQuitOnlyOnceAndOnItsOwn) {
    platform::queue::Post(WM_SIZE, 0, 7);
    platform::queue::PostQuit(3);
    platform::queue::Post(WM_CLOSE);
    const std::vector<Message> taken = TakeAll();
    // The quit was posted between the two others, yet only two messages come out here.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, WM_SIZE);
    EXPECT_EQ(taken[0].lParam, 7);
    EXPECT_EQ(taken[1].message, WM_CLOSE);

    Message quit;
    // This must succeed before the fields are read. The exit code passed to PostQuit arrives in
    // wParam.
    ASSERT_TRUE(platform::queue::TakeQuit(quit));
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 3u);
    EXPECT_FALSE(platform::queue::TakeQuit(quit));

    platform::queue::Post(WM_CLOSE);
    platform::queue::Clear();
    EXPECT_TRUE(TakeAll().empty());
}

TEST_F(MessageQueueTest, KeysWithAltAndF10AreSystemKeysAndButtonsKeepTheirSide) {
    // F10 counts as a system key even without Alt, on press and on release; other keys do so only
    // while Alt is held.
    const struct {
        int key;
        bool down, alt;
        unsigned int message;
    } cases[] = {
        {'W', true, false, WM_KEYDOWN},           {'W', false, false, WM_KEYUP},
        {'W', true, true, WM_SYSKEYDOWN},         {VK_F4, false, true, WM_SYSKEYUP},
        {VK_F10, true, false, WM_SYSKEYDOWN},     {VK_F10, false, false, WM_SYSKEYUP},
        {VK_F1, true, false, WM_KEYDOWN},
    };
    for (const auto& c : cases) {
        platform::queue::PostKey(c.key, c.down, c.alt);
        const std::vector<Message> taken = TakeAll();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].message, c.message) << c.key << " down " << c.down << " alt " << c.alt;
        EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>(c.key));
    }

    // The first argument selects the left button, the second a press rather than a release.
    platform::queue::PostButton(true, true);
    platform::queue::PostButton(false, true);
    platform::queue::PostButton(true, false);
    platform::queue::PostButton(false, false);
    const std::vector<Message> taken = TakeAll();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(taken[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(taken[2].message, WM_LBUTTONUP);
    EXPECT_EQ(taken[3].message, WM_RBUTTONUP);
}

TEST_F(MessageQueueTest, AnnounceWritesOneUtf8LineAndAnswersWithTheHandler) {
    // "Chyba pri čítaní" in Windows-1250: č is 0xE8, í is 0xED.
    const platform::MessageRequest request{"Chyba pri \xE8\xEDtan\xED", "Varonel",
                                           platform::MessageButtons::YesNo,
                                           platform::MessageIcon::Question};
    ::testing::internal::CaptureStderr();
    // With no handler set, the line is still written but the answer is empty.
    const auto unanswered = platform::queue::Announce(request);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Varonel: Chyba pri \xC4\x8D\xC3\xADtan\xC3\xAD\n");
    EXPECT_FALSE(unanswered.has_value());

    std::string seen;
    // The handler keeps a reference to seen, which the fixture's TearDown makes harmless by
    // removing the handler.
    platform::SetMessageHandler([&](const platform::MessageRequest& r) {
        seen = r.text;
        return platform::MessageAnswer::No;
    });
    ::testing::internal::CaptureStderr();
    const auto answered = platform::queue::Announce(request);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, platform::MessageAnswer::No);
    // Only the written line is converted to UTF-8: the handler gets the text in its original
    // Windows-1250 bytes, where č is one byte instead of two.
    EXPECT_EQ(seen, request.text);
}

}  // namespace
