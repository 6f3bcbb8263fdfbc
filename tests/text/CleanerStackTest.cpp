// The feed worker runs with a 1 MiB stack; a huge hostile description must clean on one.
#include "platform/UniqueHandle.h"
#include "text/CleanFeedText.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

struct Job {
    std::u16string text;
};

DWORD WINAPI CleanOnSmallStack(void* parameter) {
    CleanFeedText(static_cast<Job*>(parameter)->text);
    return 0;
}

// Moves the text into a job, cleans it on a new thread and moves it back. The job lives in this
// frame, so the wait has no time limit: the thread must finish with it first.
void CleanOnOneMebibyteStack(std::u16string& text) {
    Job job{std::move(text)};
    // Without the flag the size would only set the initial commit, and the stack could reserve
    // more than 1 MiB.
    const UniqueHandle thread(
        CreateThread(nullptr, 1 << 20, CleanOnSmallStack, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread.Get(), INFINITE), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query of the exit code fails the check below.
    DWORD code = 1;
    GetExitCodeThread(thread.Get(), &code);
    EXPECT_EQ(code, 0u);
    text = std::move(job.text);
}

// Adds whole units until the size is reached, counting two bytes to a char16_t, so the text may
// overshoot by less than one unit.
std::u16string Repeat(std::u16string_view unit, size_t bytes) {
    std::u16string text;
    text.reserve(bytes / 2 + unit.size());
    while (text.size() * 2 < bytes) text += unit;
    return text;
}

constexpr size_t TenMiB = 10 << 20;

TEST(CleanerStack, TenMebibytesOfOpenElementsClean) {
    std::u16string text = Repeat(u"<a href=x>1<table y=2>2\n", TenMiB);
    CleanOnOneMebibyteStack(text);
    EXPECT_EQ(text.substr(0, 6), u"1 2 1 ");
}

TEST(CleanerStack, TenMebibytesInsideOneElementClean) {
    std::u16string text = u"a<table x=1>";
    text += Repeat(u"<td>cell \u0416 -</td>\r\n", TenMiB);
    text += u"</table>b";
    CleanOnOneMebibyteStack(text);
    EXPECT_EQ(text, u"a b");
    text = u"<p\n";
    text += Repeat(u"x=\"1\"\n", TenMiB);
    text += u">c";
    CleanOnOneMebibyteStack(text);
    EXPECT_EQ(text, u"c");
}

// The long run of " -" shrinks to a single one, while each "<", with no ">" anywhere after it, has
// to stay.
TEST(CleanerStack, TenMebibytesOfRunsClean) {
    std::u16string text = u"x";
    text += Repeat(u" -", TenMiB);
    text += u"y";
    text += Repeat(u"< ", TenMiB);
    CleanOnOneMebibyteStack(text);
    EXPECT_EQ(text.substr(0, 6), u"x -y< ");
}

}  // namespace
