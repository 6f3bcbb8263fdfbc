// The ticker's rules apart from windows and timers: the tick's step, the wait,
// the pause, which notices replace the message, and which links may open.
#include "ticker/TickerState.h"
#include "ticker/WebLink.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

FeedMessage Message(const char16_t* link, const char16_t* text) {
    return {SharedText(link), SharedText(text)};
}

// Ticks of a strip W wide with a text T wide, from the message's start: the
// left edge of the text in the frame before the first tick and after each
// tick, and the tick at which the wait starts. The width the ticks are given
// is the text measured only as far as each tick needs (in steps of a few
// pixels, as pieces of a long text are measured), which must decide as the
// whole width does.
struct FrameRun {
    std::vector<int64_t> lefts;
    int waitTick = -1;
};

FrameRun Ticks(TickerState& state, int64_t width, int64_t textWidth, int ticks) {
    FrameRun run;
    run.lefts.push_back(state.TextLeft(width));
    for (int tick = 1; tick <= ticks; ++tick) {
        const int64_t needed = state.WidthNeededByNextTick(width);
        const int64_t measured = std::min(textWidth, std::max<int64_t>(needed, 0) + 7);
        if (state.Tick(width, measured)) {
            if (run.waitTick < 0) run.waitTick = tick;
            state.BeginWait();
        }
        run.lefts.push_back(state.TextLeft(width));
    }
    return run;
}

TEST(TickerState, StartsReadyWithNothingShown) {
    const TickerState state;
    EXPECT_TRUE(state.ReadyForNext());
    EXPECT_FALSE(state.WaitingBetweenMessages());
    EXPECT_FALSE(state.Paused());
    EXPECT_EQ(state.ScrollOffset(), 0);
    EXPECT_TRUE(state.TickRepaints());
    EXPECT_FALSE(state.OpensLink());
}

// A text enters at the right edge, is last visible at offset W + T - 1, is
// wholly gone at W + T, and the wait starts at the tick after (W + T + 1).
TEST(TickerState, TextCrossesTheStripThenTheWaitStarts) {
    struct Case {
        int64_t width, text;
    };
    for (const Case c : {Case{80, 70}, Case{80, 300}, Case{1000, 70}, Case{5000, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.text));
        TickerState state;
        state.ShowMessage(Message(u"", u"x"));
        const FrameRun run = Ticks(state, c.width, c.text, static_cast<int>(c.width + c.text + 3));
        EXPECT_EQ(run.lefts[0], c.width);          // offset 0: just beyond the right edge
        EXPECT_EQ(run.lefts[1], c.width - 1);      // the first column shows
        const int64_t lastVisible = c.width + c.text - 1;
        EXPECT_EQ(run.lefts[lastVisible], -c.text + 1);
        EXPECT_EQ(run.waitTick, c.width + c.text + 1);
        EXPECT_EQ(run.lefts[run.waitTick], c.width);  // the offset is 0 again
        // Waiting, ticks move nothing.
        EXPECT_EQ(run.lefts.back(), c.width);
        EXPECT_TRUE(state.WaitingBetweenMessages());
        EXPECT_TRUE(state.ReadyForNext());
        EXPECT_FALSE(state.TickRepaints());
        EXPECT_TRUE(state.DrawnText().Empty());
    }
}

TEST(TickerState, PausedTicksStandStill) {
    TickerState state;
    state.ShowMessage(Message(u"http://a", u"text"));
    Ticks(state, 80, 20, 5);
    state.TogglePause();
    EXPECT_FALSE(state.TickRepaints());
    const FrameRun still = Ticks(state, 80, 20, 3);
    EXPECT_EQ(still.lefts, (std::vector<int64_t>{75, 75, 75, 75}));
    // A paused message can still be clicked.
    EXPECT_TRUE(state.OpensLink());
    state.TogglePause();
    EXPECT_EQ(Ticks(state, 80, 20, 2).lefts, (std::vector<int64_t>{75, 74, 73}));
}

// The text moves only when neither the pause nor a pointer that the option
// lets hold it does; it moves on from where it stood.
TEST(TickerState, PauseAndPointingHoldTheTextTogether) {
    struct Case {
        bool option, pointing, paused, moves;
    };
    const Case cases[] = {
        {false, false, false, true}, {false, true, false, true}, {true, false, false, true},
        {true, true, false, false},  {false, false, true, false}, {false, true, true, false},
        {true, false, true, false},  {true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " pointing " << c.pointing << " paused " << c.paused);
        TickerState state;
        state.ShowMessage(Message(u"http://a", u"text"));
        Ticks(state, 80, 20, 5);
        state.SetPauseWhilePointing(c.option);
        if (c.pointing) state.PointerEntered();
        if (c.paused) state.TogglePause();
        EXPECT_EQ(state.TickRepaints(), c.moves);
        EXPECT_EQ(state.Held(), !c.moves);
        EXPECT_EQ(Ticks(state, 80, 20, 2).lefts,
                  c.moves ? (std::vector<int64_t>{75, 74, 73}) : (std::vector<int64_t>{75, 75, 75}));
        // Let go of both: it moves on from where it stood.
        state.PointerLeft();
        if (c.paused) state.TogglePause();
        EXPECT_TRUE(state.TickRepaints());
        EXPECT_EQ(Ticks(state, 80, 20, 1).lefts, c.moves ? (std::vector<int64_t>{73, 72}) : (std::vector<int64_t>{75, 74}));
    }
    // A wait that runs while the pointer holds the text goes on, and the next
    // message stands at the right edge until the pointer leaves.
    TickerState state;
    state.SetPauseWhilePointing(true);
    state.ShowMessage(Message(u"", u"x"));
    state.BeginWait();
    state.PointerEntered();
    EXPECT_TRUE(state.ReadyForNext());
    state.ShowMessage(Message(u"", u"next"));
    EXPECT_EQ(Ticks(state, 80, 20, 2).lefts, (std::vector<int64_t>{80, 80, 80}));
    state.PointerLeft();
    EXPECT_EQ(Ticks(state, 80, 20, 2).lefts, (std::vector<int64_t>{80, 79, 78}));
}

TEST(TickerState, PlaceholdersLeaveTheTickerReady) {
    struct Case {
        const char16_t* text;
        bool ready;
        bool heldPlace = false;  // a feed that could not be read holds the place of news
    };
    for (const Case c : {Case{PlaceholderText, true}, Case{NoSubscriptionsText, true}, Case{u"Connecting..", false},
                         Case{u"connecting...", false}, Case{u"news", false},
                         Case{u"Cannot read http://h/: host not found", true, true},
                         Case{u"Cannot read http://h/: host not found", false, false}}) {
        TickerState state;
        state.BeginWait();
        FeedMessage message = Message(u"", c.text);
        message.Placeholder = c.heldPlace;
        state.ShowMessage(message);
        EXPECT_EQ(state.ReadyForNext(), c.ready);
        EXPECT_FALSE(state.WaitingBetweenMessages());
        EXPECT_EQ(state.ScrollOffset(), 0);
    }
    TickerState scrolling;
    scrolling.ShowMessage(Message(u"", u"news"));
    EXPECT_FALSE(scrolling.ReadyForNext());
    scrolling.FeedListChanged();
    EXPECT_TRUE(scrolling.ReadyForNext());
}

TEST(TickerState, TheOffsetStopsAtItsLargestValue) {
    TickerState state;
    state.ShowMessage(Message(u"", u"x"));
    // A strip as wide as a 32-bit range allows: the text never leaves it within range.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(state.Tick(int64_t(UINT32_MAX), 100));
    EXPECT_EQ(state.ScrollOffset(), 3);
}

TEST(WebLink, OnlyHttpAndHttpsSchemesOpen) {
    struct Case {
        const char16_t* link;
        bool opens;
    };
    const Case cases[] = {
        {u"http://example.com/a", true},
        {u"HTTPS://EXAMPLE.COM/", true},
        {u"https://example.com/?q=1&r=2", true},
        {u"HtTp:relative", true},
        {u"ftp://example.com/", false},
        {u"file:///C:/Windows/notepad.exe", false},
        {u"javascript:alert(1)", false},
        {u"mailto:someone@example.com", false},
        {u"C:\\Windows\\notepad.exe", false},
        {u"\\\\server\\share\\run.exe", false},
        {u"httpd.exe", false},
        {u"http.bat", false},
        {u"https-x:y", false},
        {u" http://example.com/", false},
        {u"notepad", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        const std::u16string_view link(c.link);
        EXPECT_EQ(IsWebLink(link), c.opens) << std::string(link.begin(), link.end());
    }
}

// What the shell gets cannot end or split the browser's quoted argument.
TEST(WebLink, TheShellGetsNoQuoteOrSpace) {
    struct Case {
        const char16_t* link;
        const char16_t* shell;
    };
    const Case cases[] = {
        {u"http://example.com/a?b=1&c=%41", u"http://example.com/a?b=1&c=%41"},
        {u"http://x\" --flag \"y", u"http://x%22%20--flag%20%22y"},
        {u"https://a b/\tc\r\n", u"https://a%20b/%09c%0D%0A"},
        {u"http://\u041D\u043E\u0432\u043E\u0441\u0442\u0438/", u"http://\u041D\u043E\u0432\u043E\u0441\u0442\u0438/"},
        {u"http://x/\x7F", u"http://x/%7F"},
    };
    for (const Case& c : cases) EXPECT_TRUE(LinkForShell(c.link) == c.shell);
}

// The bound counts what the shell gets: an encoded quote or space takes three units.
TEST(WebLink, OnlyLinksTheShellCanTakeOpen) {
    const std::u16string head = u"http://e.example/";
    const auto link = [&](size_t units, char16_t fill) { return head + std::u16string(units - head.size(), fill); };
    const std::u16string encodedAtBound = link(MaxShellLinkUnits - 3, u'a') + u" ";
    struct Case {
        std::u16string link;
        bool opens;
    };
    const Case cases[] = {
        {link(MaxShellLinkUnits, u'a'), true},
        {link(MaxShellLinkUnits + 1, u'a'), false},
        {link(MaxShellLinkUnits, u'\u1234'), true},
        {link(MaxShellLinkUnits + 1, u'\u1234'), false},
        {encodedAtBound, true},
        {encodedAtBound + u"a", false},
        {link(MaxShellLinkUnits - 2, u'a') + u"\"", false},  // 511 units, 513 once encoded
        {link(100 * 1024, u'a'), false},
        {u"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpensInBrowser(c.link), c.opens) << c.link.size();
        TickerState state;
        state.ShowMessage({SharedText(c.link), SharedText(u"x")});
        EXPECT_EQ(state.OpensLink(), c.opens);
    }
}

TEST(TickerState, OnlyLinksOfAScrollingMessageOpen) {
    TickerState state;
    state.ShowMessage(Message(u"file:///etc/passwd", u"x"));
    EXPECT_FALSE(state.OpensLink());  // the arrow shows, and a click opens nothing
    state.ShowMessage(Message(u"http://a/", u"x"));
    EXPECT_TRUE(state.OpensLink());
    state.BeginWait();
    EXPECT_FALSE(state.OpensLink());
}

}  // namespace

// The continuous flow with each character one pixel wide: the next message
// follows as soon as the line's end is on the strip, a click finds the
// message under it, messages that left the strip leave the line without
// moving what still shows, and the wait comes only when no message follows.
TEST(TickerState, TheContinuousFlowRunsMessagesOneAfterAnother) {
    constexpr int64_t W = 20;
    TickerState state;
    state.SetContinuous(true);
    state.ShowMessage(Message(u"http://a/", u"aaaaa"));
    const auto width = [&] { return int64_t(state.DrawnText().Size()); };
    for (int tick = 0; tick < 4; ++tick) {
        EXPECT_FALSE(state.Tick(W, width()));
        EXPECT_FALSE(state.WantsFollower(width()));
    }
    EXPECT_FALSE(state.Tick(W, width()));
    ASSERT_TRUE(state.WantsFollower(width()));  // offset 5: all of "aaaaa" has entered
    state.Follow(Message(u"http://b/", u"bbb"), W, width());
    EXPECT_EQ(state.DrawnText().View(), std::u16string(u"aaaaa") + FlowSeparator + u"bbb");
    EXPECT_FALSE(state.ReadyForNext());
    // The strip's right edge is at x = W: "aaaaa" stands at [15, 20), its follower beyond.
    EXPECT_EQ(state.MessageAt(W, 16).Link.View(), u"http://a/");
    EXPECT_EQ(state.MessageAt(W, 19).Link.View(), u"http://a/");
    EXPECT_EQ(state.MessageAt(W, 0).Link.View(), u"http://a/");
    EXPECT_TRUE(state.OpensLinkAt(W, 16));
    EXPECT_EQ(state.CurrentMessage().Link.View(), u"http://b/");
    // Far on, "aaaaa" has left the strip; the next follower drops it, and the line's text stays where it was.
    for (int tick = 0; tick < 20; ++tick) EXPECT_FALSE(state.Tick(W, width()));
    ASSERT_TRUE(state.WantsFollower(width()));
    const int64_t bLeft = state.TextLeft(W) + 5;
    EXPECT_EQ(state.MessageAt(W, bLeft + 3).Link.View(), u"http://b/");
    state.Follow(Message(u"http://c/", u"cc"), W, width());
    EXPECT_EQ(state.DrawnText().View(), std::u16string(FlowSeparator) + u"bbb" + FlowSeparator + u"cc");
    EXPECT_EQ(state.TextLeft(W), bLeft);
    EXPECT_EQ(state.MessageAt(W, bLeft + 3).Link.View(), u"http://b/");
    EXPECT_EQ(state.MessageAt(W, bLeft + 8).Link.View(), u"http://c/");
    // No follower: the line leaves the strip and the wait starts.
    int ticks = 0;
    while (!state.Tick(W, width()) && ticks < 100) ++ticks;
    EXPECT_LT(ticks, 100);
    state.BeginWait();
    EXPECT_TRUE(state.DrawnText().Empty());
    EXPECT_FALSE(state.WantsFollower(0));
    // The next message after the wait begins a line of its own.
    state.ShowMessage(Message(u"http://d/", u"d"));
    EXPECT_EQ(state.DrawnText().View(), u"d");
}

TEST(TickerState, OneMessageAtATimeIgnoresWhereThePointerIs) {
    TickerState state;
    state.ShowMessage(Message(u"http://a/", u"aaaaa"));
    EXPECT_FALSE(state.WantsFollower(0));
    EXPECT_EQ(state.MessageAt(80, 5).Link.View(), u"http://a/");
    EXPECT_EQ(state.DrawnText().View(), u"aaaaa");
}
