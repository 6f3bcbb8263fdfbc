// Frames copied from kept images against frames composed whole, the way the
// strip was drawn before anything but the font and the bitmap was kept: a
// W x H image, the background stretched across it, the whole text measured
// and drawn at W - offset, one copy. For every width, offset and text of the
// table the two are the same to the bit, and so is the text's width, which
// decides when the wait starts.
#include "platform/SelectedObject.h"
#include "resources/ResourceIds.h"
#include "tests/support/DrawingTarget.h"
#include "tests/support/ProcessCounts.h"
#include "ticker/TickerCanvas.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// One frame composed whole.
void DrawWhole(HDC target, const RECT& strip, const std::u16string& text, int offset) {
    const int width = strip.right - strip.left, height = strip.bottom - strip.top;
    const FontHandle font(TickerCanvas::MakeTickerFont());
    const BitmapHandle stripBitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STRIP)));
    const MemoryDcHandle image(TickerCanvas::MakeTickerDC(target));
    const MemoryDcHandle stripDc(TickerCanvas::MakeTickerDC(target));
    const BitmapHandle bitmap(CreateCompatibleBitmap(target, width, height));
    const SelectedObject imageSelected(image.Get(), bitmap.Get());
    SelectedObject fontSelected(image.Get(), font.Get());
    {
        const SelectedObject stripSelected(stripDc.Get(), stripBitmap.Get());
        StretchBlt(image.Get(), 0, 0, width, 16, stripDc.Get(), 0, 0, 3, 16, SRCCOPY);
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text.c_str()));
    if (length > 0) TextOutW(image.Get(), width - offset, 0, wide, length);
    fontSelected.Restore();
    BitBlt(target, strip.left, strip.top, width, height, image.Get(), 0, 0, SRCCOPY);
}

int64_t WholeWidth(const std::u16string& text) {
    const FontHandle font(TickerCanvas::MakeTickerFont());
    const MemoryDcHandle dc(CreateCompatibleDC(nullptr));
    const SelectedObject selected(dc.Get(), font.Get());
    SIZE extent{};
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text.c_str()));
    GetTextExtentPoint32W(dc.Get(), reinterpret_cast<const wchar_t*>(text.c_str()), length, &extent);
    return extent.cx;
}

std::u16string Repeat(const std::u16string& part, size_t length) {
    std::u16string text;
    while (text.size() < length) text += part;
    text.resize(length);
    return text;
}

// A frame at one offset, drawn both ways into targets of the same fill; the
// first difference is reported.
void ExpectSameFrame(const std::u16string& text, const RECT& strip, int offset, TickerCanvas& canvas,
                     const TickerState& state) {
    const int targetWidth = strip.right + 7, targetHeight = strip.bottom + 3;
    DrawingTarget kept(targetWidth, targetHeight), whole(targetWidth, targetHeight);
    canvas.DrawTickerFrame(kept.Dc(), strip, state);
    DrawWhole(whole.Dc(), strip, state.DrawnText().Empty() ? std::u16string() : text, offset);
    const PixelCapture a = kept.Capture(), b = whole.Capture();
    int differences = 0;
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x)
            if (a.At(x, y) != b.At(x, y) && ++differences == 1)
                ADD_FAILURE() << "offset " << offset << ": pixel " << x << "," << y << " is " << std::hex << a.At(x, y)
                              << " kept, " << b.At(x, y) << " whole";
    EXPECT_EQ(differences, 0) << "offset " << offset;
    // A frame drawn twice is the same frame.
    canvas.DrawTickerFrame(kept.Dc(), strip, state);
    const PixelCapture again = kept.Capture();
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x) ASSERT_EQ(again.At(x, y), a.At(x, y)) << x << "," << y;
}

struct TextCase {
    const char* name;
    std::u16string text;
};

const std::u16string Story = u"Tavrino scrolls the news of any feed across a strip sixteen pixels high. ";

std::vector<TextCase> Texts() {
    return {
        {"placeholder", PlaceholderText},
        {"one_word", u"W"},
        {"story", Story + Story},
        // No space at all: runs part inside words.
        {"no_spaces", Repeat(u"Unbroken_text_without_any_space_", 1500)},
        {"cyrillic_greek_cjk_and_marks",
         Repeat(u"\u041D\u043E\u0432\u043E\u0441\u0442\u0438 \u03B5\u03B9\u03B4\u03AE\u03C3\u03B5\u03B9\u03C2 "
                u"\u65B0\u805E e\u0301te\u0301 \U0001F600 ",
                700)},
        // Wider than 32,767 pixels.
        {"wider_than_32767_pixels", Repeat(Story, 8000)},
        // Right to left, as long as a message's text may be: the platform
        // orders the whole line, so no part of it may be drawn alone.
        {"right_to_left",
         Repeat(u"\u05D7\u05D3\u05E9\u05D5\u05EA \u05D4\u05D9\u05D5\u05DD \u0623\u062E\u0628\u0627\u0631 "
                u"\u0627\u0644\u064A\u0648\u0645 ",
                1001)},
        {"left_to_right_and_right_to_left", Repeat(u"News \u05D7\u05D3\u05E9\u05D5\u05EA 2026, \u0623\u062E\u0628\u0627\u0631 today. ", 1001)},
        // The length is that of the characters before the first zero.
        {"zero_inside", std::u16string(u"Before the zero") + u'\0' + u" and after it"},
    };
}

class KeptImages : public testing::TestWithParam<TextCase> {};

TEST_P(KeptImages, FramesAreThoseComposedWhole) {
    const std::u16string& text = GetParam().text;
    const int64_t textWidth = WholeWidth(text);
    for (const RECT strip : {RECT{0, 0, 80, 16}, RECT{3, 2, 303, 18}, RECT{0, 0, 1000, 24}, RECT{0, 0, 5000, 16}}) {
        const int width = strip.right - strip.left;
        SCOPED_TRACE("strip " + std::to_string(width) + " x " + std::to_string(strip.bottom - strip.top));
        TickerCanvas canvas;
        canvas.Create(GetModuleHandleW(nullptr));
        TickerState state;
        state.ShowMessage({SharedText(u"http://127.0.0.1/"), SharedText(text)});
        canvas.TakeText(state.CurrentMessage().Text);
        EXPECT_EQ(canvas.TextWidth(state.DrawnText(), INT64_MAX), textWidth);
        // Offsets in rising order: each is reached by ticks, across a strip
        // wide enough that the text never leaves on the way.
        std::vector<int64_t> offsets = {0, 1, 2, width / 2, width - 1, width, width + 1, 4095, 4096, 4097,
                                        width + 4095, width + 4096, width + 4097, 2 * width + 4096,
                                        width + textWidth / 2, width + textWidth - 2, width + textWidth - 1,
                                        width + textWidth, width + textWidth + 40};
        for (int64_t mark : {int64_t(32767), int64_t(32768), int64_t(40000)})
            if (mark < width + textWidth) offsets.push_back(mark);
        std::sort(offsets.begin(), offsets.end());
        for (const int64_t offset : offsets) {
            while (state.ScrollOffset() < offset) state.Tick(INT32_MAX, 0);
            ExpectSameFrame(text, strip, static_cast<int>(offset), canvas, state);
        }
        // The wait: the background alone.
        state.BeginWait();
        ExpectSameFrame(text, strip, 0, canvas, state);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, KeptImages, testing::ValuesIn(Texts()),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The kept images serve frames in any order: a host may draw the view at an
// offset the images have passed, or at another size in between.
TEST(KeptImagesInAnyOrder, FramesAreThoseComposedWhole) {
    const std::u16string text = Repeat(Story, 3000);
    TickerCanvas canvas;
    canvas.Create(GetModuleHandleW(nullptr));
    const RECT strips[] = {{0, 0, 300, 16}, {0, 0, 700, 16}};
    for (const int offset : {9000, 150, 4400, 12000, 4300, 0, 9000}) {
        for (const RECT& strip : strips) {
            TickerState state;
            state.ShowMessage({SharedText(u""), SharedText(text)});
            if (offset == 0) canvas.TakeText(state.CurrentMessage().Text);
            while (state.ScrollOffset() < offset) state.Tick(INT32_MAX, 0);
            ExpectSameFrame(text, strip, offset, canvas, state);
        }
    }
}

// A message of a million characters: taking it and drawing it as it moves
// keeps a few images of bounded size, not one for the whole text.
TEST(KeptImagesOfALongText, StayBounded) {
    std::u16string text = Repeat(Story, 1000000);
    const SharedText shared(text);
    const RECT strip{0, 0, 1000, 16};
    TickerCanvas canvas;
    canvas.Create(GetModuleHandleW(nullptr));
    DrawingTarget target(1000, 16);
    TickerState state;
    state.ShowMessage({SharedText(u""), shared});
    canvas.DrawTickerFrame(target.Dc(), strip, state);
    PROCESS_MEMORY_COUNTERS before{};
    before.cb = sizeof(before);
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before)));
    canvas.TakeText(shared);
    DWORD objects = 0;
    for (int frame = 0; frame < 30000; ++frame) {
        state.Tick(INT32_MAX, 0);
        if (frame % 97 == 0 || frame % 4096 < 3) canvas.DrawTickerFrame(target.Dc(), strip, state);
        // By then both of the text's images are in use.
        if (frame == 10000) objects = ProcessGdiObjectCount();
    }
    PROCESS_MEMORY_COUNTERS after{};
    after.cb = sizeof(after);
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)));
    // The text is 5 to 6 million pixels wide: one image of it would take hundreds of megabytes.
    EXPECT_LT(after.PagefileUsage, before.PagefileUsage + 16 * 1024 * 1024);
    EXPECT_EQ(ProcessGdiObjectCount(), objects);
    ExpectSameFrame(text, strip, state.ScrollOffset(), canvas, state);
}

// A host may draw the view into a target far larger than the strip: the kept
// images are as tall as the strip's content, and what the draw kept is small
// once the target is gone.
TEST(KeptImagesOfALargeTarget, AreAsTallAsTheContent) {
    for (const int side : {5000, 8000}) {
        SCOPED_TRACE(side);
        TickerCanvas canvas;
        canvas.Create(GetModuleHandleW(nullptr));
        TickerState state;
        state.ShowMessage({SharedText(u""), SharedText(Repeat(Story, 2000))});
        canvas.TakeText(state.CurrentMessage().Text);
        while (state.ScrollOffset() < 300) state.Tick(INT32_MAX, 0);
        const size_t before = ProcessCommittedBytes();
        {
            DrawingTarget target(side, side);
            canvas.DrawTickerFrame(target.Dc(), RECT{0, 0, side, side}, state);
            // Below the content the frame is black, as a whole image of the target's height was.
            EXPECT_EQ(GetPixel(target.Dc(), side / 2, 16), RGB(0, 0, 0));
            EXPECT_EQ(GetPixel(target.Dc(), side - 1, side - 1), RGB(0, 0, 0));
            EXPECT_NE(GetPixel(target.Dc(), side / 2, 8), RGB(0, 0, 0));
        }
        const size_t after = ProcessCommittedBytes();
        EXPECT_LT(after, before + 16 * 1024 * 1024) << (after - before) / 1024 / 1024 << " MiB more";
    }
}

}  // namespace
