// The painted strip, pixel by pixel, as the host's view drawing puts it into
// a memory device context: the sixteen row colours, the text in its colour
// and only where the ticks have moved it, and that a draw moves nothing.
#include "platform/WindowDc.h"
#include "tests/support/DrawingTarget.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/TestContainer.h"
#include "tests/ticker/GadgetFixture.h"
#include <algorithm>
#include <climits>
#include <functional>
#include <string>

namespace {

const std::u16string Placeholder = PlaceholderText;

std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

class TickerFrames : public GadgetFixture {
protected:
    HRESULT Draw(HDC dc, const RECT& bounds) {
        const RECTL rect{bounds.left, bounds.top, bounds.right, bounds.bottom};
        return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &rect, nullptr, nullptr, 0);
    }

    // The strip the ticks move the text across: the control's extent, as wide as the frames drawn.
    void SetStripWidth(int pixels) {
        auto object = As<IOleObject>(IID_IOleObject);
        const WindowDc screen(nullptr);
        SIZEL extent{MulDiv(pixels, 2540, GetDeviceCaps(screen.Get(), LOGPIXELSX)), 423};
        ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    }

    // Ticks until the text stands at the given offset.
    void Advance(int32_t offset) {
        while (control->ScrollOffset() < offset) control->Tick();
        ASSERT_EQ(control->ScrollOffset(), offset);
    }

    ComPtr<IViewObject> view = As<IViewObject>(IID_IViewObject);
};

// Checks one composed strip: every pixel of its sixteen rows is the row's
// colour, or inside the text's span [textLeft, textLeft + T) the text colour
// (or, where the system smooths the font, a mix of the two).
void ExpectStrip(const PixelCapture& pixels, int left, int top, int width, int textLeft, int textWidth) {
    int textPixels = 0, wrong = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pixels.At(left + x, top + y);
            const bool inText = x >= textLeft && x < textLeft + textWidth;
            if (inText && pixel == TextPixel) {
                ++textPixels;
            } else if (pixel != StripRowColours[y] && !(inText && IsMixOf(pixel, StripRowColours[y], TextPixel))) {
                if (++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixel;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // A text of which ten columns or more show leaves some of its pixels.
    if (std::min(textLeft + textWidth, width) - std::max(textLeft, 0) >= 10) {
        EXPECT_GT(textPixels, 0);
    }
    if (textWidth == 0) {
        EXPECT_EQ(textPixels, 0);
    }
}

struct FrameCase {
    const char* name;
    RECT bounds;
    int targetWidth, targetHeight;
    int32_t offset;  // the offset at which the frame is drawn
    bool waiting;
    // Where the composed strip lies in the target.
    int stripLeft, stripTop, stripWidth;
};

class FrameCases : public TickerFrames, public testing::WithParamInterface<FrameCase> {};

TEST_P(FrameCases, ComposeTheStripAndPlaceTheText) {
    const FrameCase& c = GetParam();
    DrawingTarget target(c.targetWidth, c.targetHeight);
    SetStripWidth(c.stripWidth);
    Advance(c.offset);
    if (c.waiting) control->StartWaitBetweenMessages();
    ASSERT_EQ(Draw(target.Dc(), c.bounds), S_OK);
    const PixelCapture pixels = target.Capture();
    const int textWidth = c.waiting ? 0 : TickerTextWidth(Wide(Placeholder));
    ExpectStrip(pixels, c.stripLeft, c.stripTop, c.stripWidth, c.stripWidth - c.offset, textWidth);
    // Nothing is drawn beside the composed strip.
    for (int y = 0; y < c.targetHeight; ++y) {
        for (int x = 0; x < c.targetWidth; ++x) {
            const bool inside = x >= c.stripLeft && x < c.stripLeft + c.stripWidth && y >= c.stripTop &&
                                y < c.stripTop + (c.bounds.bottom - c.bounds.top);
            if (!inside) {
                ASSERT_EQ(pixels.At(x, y), DrawingTarget::Untouched) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(control->ScrollOffset(), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameCases,
    testing::Values(FrameCase{"text_entering", {0, 0, 300, 16}, 300, 16, 40, false, 0, 0, 300},
                    FrameCase{"text_wholly_inside", {0, 0, 300, 16}, 300, 16, 200, false, 0, 0, 300},
                    FrameCase{"text_leaving_at_the_left", {0, 0, 300, 16}, 300, 16, 330, false, 0, 0, 300},
                    FrameCase{"offset_bounds", {10, 2, 210, 18}, 230, 22, 120, false, 10, 2, 200},
                    FrameCase{"bounds_50_wide_composed_80", {0, 0, 50, 16}, 100, 16, 30, false, 0, 0, 80},
                    FrameCase{"negative_width_composed_80", {100, 0, 20, 16}, 200, 16, 60, false, 100, 0, 80},
                    FrameCase{"taller_than_16", {0, 0, 300, 24}, 300, 24, 100, false, 0, 0, 300},
                    FrameCase{"empty_text_while_waiting", {0, 0, 300, 16}, 300, 16, 150, true, 0, 0, 300},
                    FrameCase{"wide_5000", {0, 0, 5000, 16}, 5000, 16, 90, false, 0, 0, 5000},
                    FrameCase{"wider_than_5000", {0, 0, 12000, 16}, 12000, 16, 90, false, 0, 0, 12000}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Each tick moves the text one pixel; the frames between ticks, however
// many, show it where it stands.
TEST_F(TickerFrames, EveryTickMovesTheTextOnePixelAndDrawsMoveNothing) {
    DrawingTarget target(300, 16);
    const RECT bounds{0, 0, 300, 16};
    SetStripWidth(300);
    const int textWidth = TickerTextWidth(Wide(Placeholder));
    for (int32_t offset = 0; offset < 120; ++offset) {
        ASSERT_EQ(control->ScrollOffset(), offset);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
        ASSERT_EQ(control->ScrollOffset(), offset);
        if (offset % 17 == 0) ExpectStrip(target.Capture(), 0, 0, 300, 300 - offset, textWidth);
        control->Tick();
    }
}

TEST_F(TickerFrames, APausedTickDoesNotMove) {
    DrawingTarget target(300, 16);
    const RECT bounds{0, 0, 300, 16};
    SetStripWidth(300);
    Advance(90);
    auto menu = As<IContextMenu>(IID_IContextMenu);
    CMINVOKECOMMANDINFO pause{};
    pause.cbSize = sizeof(pause);
    ASSERT_EQ(menu->InvokeCommand(&pause), S_OK);
    ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
    const PixelCapture first = target.Capture();
    for (int i = 0; i < 3; ++i) {
        control->Tick();
        ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
    }
    EXPECT_EQ(control->ScrollOffset(), 90);
    const PixelCapture again = target.Capture();
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 16; ++y) ASSERT_EQ(first.At(x, y), again.At(x, y));
    ExpectStrip(again, 0, 0, 300, 300 - 90, TickerTextWidth(Wide(Placeholder)));
}

// A text is last visible at offset W + T - 1; the wait starts at the tick to W + T + 1.
TEST_F(TickerFrames, TheTextLeavesAndTheWaitBegins) {
    const std::u16string text = u"Leaving the strip";
    Show(u"http://example.com/", text.c_str());
    const int width = 80, textWidth = TickerTextWidth(Wide(text));
    SetStripWidth(width);
    DrawingTarget target(width, 16);
    const RECT bounds{0, 0, width, 16};
    Advance(width + textWidth - 2);
    for (int32_t offset = width + textWidth - 2; offset <= width + textWidth; ++offset) {
        ASSERT_EQ(control->ScrollOffset(), offset);
        ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
        ExpectStrip(target.Capture(), 0, 0, width, width - offset, textWidth);
        EXPECT_FALSE(control->WaitingBetweenMessages()) << offset;
        control->Tick();
    }
    EXPECT_TRUE(control->WaitingBetweenMessages());
    EXPECT_EQ(control->ScrollOffset(), 0);
    ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
    ExpectStrip(target.Capture(), 0, 0, width, width, 0);
    // Waiting, ticks change nothing.
    control->Tick();
    EXPECT_EQ(control->ScrollOffset(), 0);
}

// Frames the system cannot compose are skipped: nothing drawn, nothing moved,
// nothing kept; the next frame that can be made is drawn as ever.
TEST_F(TickerFrames, FramesThatCannotBeMadeAreSkippedWithoutLeaks) {
    DrawingTarget target(300, 16);
    const RECT bounds{0, 0, 300, 16};
    control->Tick();
    ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
    const DWORD objects = ProcessGdiObjectCount();
    const RECT impossible[] = {
        {0, 0, INT_MAX, 16},        // an image the system cannot make
        {INT_MIN, 0, INT_MAX, 16},  // wider than any image
        {0, 0, 300, 0},             // no height
        {0, 16, 300, 0},            // upside down
        {0, 0, 300, INT_MAX},
    };
    for (const RECT& rect : impossible) {
        EXPECT_EQ(Draw(target.Dc(), rect), S_OK);
        EXPECT_EQ(control->ScrollOffset(), 1);
    }
    // No device context at all: the view refuses it, the draw call survives it.
    const RECTL rectl{0, 0, 300, 16};
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &rectl, nullptr, nullptr, 0),
              E_INVALIDARG);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, target.Dc(), nullptr, nullptr, nullptr, 0),
              E_INVALIDARG);
    EXPECT_EQ(control->OnDraw(nullptr, bounds), S_OK);
    EXPECT_EQ(control->ScrollOffset(), 1);
    ASSERT_EQ(Draw(target.Dc(), bounds), S_OK);
    ExpectStrip(target.Capture(), 0, 0, 300, 300 - 1, TickerTextWidth(Wide(Placeholder)));
    EXPECT_EQ(ProcessGdiObjectCount(), objects);
}

// The off-screen image is kept between frames and made again when the size
// or the target's format changes, leaving nothing behind.
TEST_F(TickerFrames, KeepsOneImageAcrossSizesAndFormats) {
    DrawingTarget wide(400, 16);
    const RECT small{0, 0, 300, 16}, large{0, 0, 400, 16};
    // A context with a one-bit bitmap: the image made for it has that format too.
    const MemoryDcHandle mono(CreateCompatibleDC(nullptr));
    SetStripWidth(300);
    ASSERT_EQ(Draw(wide.Dc(), small), S_OK);
    const DWORD objects = ProcessGdiObjectCount();
    ASSERT_NE(objects, 0u);
    for (int i = 0; i < 50; ++i) {
        control->Tick();
        ASSERT_EQ(Draw(wide.Dc(), i % 2 ? small : large), S_OK);
        if (i % 10 == 0) {
            ASSERT_EQ(Draw(mono.Get(), small), S_OK);
        }
    }
    ASSERT_EQ(Draw(wide.Dc(), small), S_OK);
    EXPECT_EQ(ProcessGdiObjectCount(), objects);
    ExpectStrip(wide.Capture(), 0, 0, 300, 300 - control->ScrollOffset(), TickerTextWidth(Wide(Placeholder)));
}

TEST_F(TickerFrames, AMetafileRenderingIsADrawCall) {
    auto data = As<IDataObject>(IID_IDataObject);
    auto object = As<IOleObject>(IID_IOleObject);
    // 300 x 16 pixels at 96 pixels an inch, in 0.01 mm.
    SIZEL extent{MulDiv(300, 2540, 96), MulDiv(16, 2540, 96)};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    Advance(100);
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    EXPECT_EQ(data->QueryGetData(&format), S_OK);
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
    STGMEDIUM refused{};
    EXPECT_EQ(data->GetData(&text, &refused), DV_E_FORMATETC);

    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, DWORD(TYMED_MFPICT));
    EXPECT_EQ(control->ScrollOffset(), 100);
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    EXPECT_EQ(picture->xExt, extent.cx);
    EXPECT_EQ(picture->yExt, extent.cy);
    DrawingTarget target(300, 16);
    SetMapMode(target.Dc(), MM_ANISOTROPIC);
    SetViewportExtEx(target.Dc(), 300, 16, nullptr);
    EXPECT_TRUE(PlayMetaFile(target.Dc(), picture->hMF));
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
    SetMapMode(target.Dc(), MM_TEXT);
    ExpectStrip(target.Capture(), 0, 0, 300, 200, TickerTextWidth(Wide(Placeholder)));
}

// Repaints the ticker did not ask for: an exposure of its window, a host's
// view drawing into a memory context or a metafile, a metafile rendering
// through the data object, a print of the window. Each, called a hundred
// times, draws the frame where the text stands and moves nothing: not the
// text, and at the end of its way no wait starts. The ticks still move it,
// one pixel each, and start the wait.
struct RepaintSource {
    const char* name;
    // Repaints once; the strip it drew, where that can be read back.
    std::function<PixelCapture(TestContainer&, IUnknown*)> repaint;
};

PixelCapture PlayedMetafile(HMETAFILEPICT handle) {
    DrawingTarget target(300, 16);
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(handle));
    if (picture == nullptr) return PixelCapture();
    SetMapMode(target.Dc(), MM_ANISOTROPIC);
    SetViewportExtEx(target.Dc(), 300, 16, nullptr);
    PlayMetaFile(target.Dc(), picture->hMF);
    GlobalUnlock(handle);
    SetMapMode(target.Dc(), MM_TEXT);
    return target.Capture();
}

const RepaintSource RepaintSources[] = {
    {"exposure",
     [](TestContainer& container, IUnknown*) {
         HWND window = container.ControlWindow();
         InvalidateRect(window, nullptr, TRUE);
         UpdateWindow(window);
         return PixelCapture::OfWindow(window);
     }},
    {"view_into_memory_context",
     [](TestContainer&, IUnknown* control) {
         ComPtr<IViewObject> view;
         control->QueryInterface(IID_IViewObject, view.PutVoid());
         DrawingTarget target(300, 16);
         const RECTL bounds{0, 0, 300, 16};
         EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, target.Dc(), &bounds, nullptr, nullptr, 0),
                   S_OK);
         return target.Capture();
     }},
    {"view_into_metafile",
     [](TestContainer&, IUnknown* control) {
         ComPtr<IViewObject> view;
         control->QueryInterface(IID_IViewObject, view.PutVoid());
         HDC recording = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
         EXPECT_NE(recording, nullptr);
         const RECTL bounds{0, 0, 300, 16};
         EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, recording, &bounds, nullptr, nullptr, 0),
                   S_OK);
         DeleteEnhMetaFile(CloseEnhMetaFile(recording));
         return PixelCapture();
     }},
    {"data_object_metafile",
     [](TestContainer&, IUnknown* control) {
         ComPtr<IDataObject> data;
         control->QueryInterface(IID_IDataObject, data.PutVoid());
         FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
         STGMEDIUM medium{};
         EXPECT_EQ(data->GetData(&format, &medium), S_OK);
         PixelCapture pixels = PlayedMetafile(medium.hMetaFilePict);
         ReleaseStgMedium(&medium);
         return pixels;
     }},
    {"print_window",
     [](TestContainer& container, IUnknown*) {
         DrawingTarget target(300, 16);
         EXPECT_TRUE(PrintWindow(container.ControlWindow(), target.Dc(), 0));
         return target.Capture();
     }},
};

class Repaints : public TickerFrames, public testing::WithParamInterface<RepaintSource> {};

TEST_P(Repaints, DrawWhereTheTextStandsAndMoveNothing) {
    TestContainer container(TestContainer::Mode::Windowed);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // The metafile rendering is made at the extent: the strip's size.
    SetStripWidth(300);
    const std::u16string text = u"Repainted where it stands";
    Show(u"http://example.com/", text.c_str());
    const int width = 300, textWidth = TickerTextWidth(Wide(text));
    Advance(120);
    for (int i = 0; i < 100; ++i) {
        const PixelCapture strip = GetParam().repaint(container, gadget.Get());
        ASSERT_EQ(control->ScrollOffset(), 120);
        if (i % 50 == 0 && !strip.Empty()) ExpectStrip(strip, 0, 0, width, width - 120, textWidth);
    }
    control->Tick();
    EXPECT_EQ(control->ScrollOffset(), 121);
    // The text has gone at W + T: repaints there would once have started the wait.
    Advance(width + textWidth);
    for (int i = 0; i < 100; ++i) GetParam().repaint(container, gadget.Get());
    EXPECT_EQ(control->ScrollOffset(), width + textWidth);
    EXPECT_FALSE(control->WaitingBetweenMessages());
    EXPECT_FALSE(control->ReadyForNext());
    control->Tick();
    EXPECT_TRUE(control->WaitingBetweenMessages());
    container.Unsite();
}

INSTANTIATE_TEST_SUITE_P(Sources, Repaints, testing::ValuesIn(RepaintSources),
                         [](const testing::TestParamInfo<RepaintSource>& info) { return std::string(info.param.name); });

// In its own window the control draws each tick's frame at once, without
// asking for a repaint: the window holds the new frame and nothing is left
// to paint.
TEST_F(TickerFrames, ATickDrawsStraightIntoTheControlsOwnWindow) {
    TestContainer container(TestContainer::Mode::Windowed);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    HWND window = container.ControlWindow();
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    const int textWidth = TickerTextWidth(Wide(Placeholder));
    for (int32_t offset = 1; offset <= 90; ++offset) {
        control->Tick();
        ASSERT_EQ(control->ScrollOffset(), offset);
        RECT update{};
        EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
        if (offset % 30 == 0) ExpectStrip(PixelCapture::OfWindow(window), 0, 0, 300, 300 - offset, textWidth);
    }
    container.Unsite();
}

}  // namespace
