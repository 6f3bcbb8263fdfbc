/*
 * Paints a blue window with an orange child inside it, captures the parent into a pixel buffer and
 * sends that buffer through a PNG file and back. Both windows share one window procedure, which
 * finds its color in the window's user data. The buffer as captured is the reference for what is
 * read back.
 */
#include "tests/host/HostTestSupport.h"
#include "tests/support/ComApartment.h"
#include "tools/tavrino-host/PngScreenshot.h"
#include <gtest/gtest.h>

namespace {

LRESULT CALLBACK PaintSolid(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        BrushHandle brush(CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA))));
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, brush.Get());
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND SolidWindow(HWND parent, COLORREF color, RECT rect) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PaintSolid;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TavrinoSolidTestWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE,
                                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // A new window's user data is zero, which would paint black, so the color is stored first and
    // the whole window is then marked for repainting with it.
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    InvalidateRect(window, nullptr, TRUE);
    return window;
}

TEST(PngScreenshot, AWindowsPixelsWithItsChildrenRoundTripThroughAPngFile) {
    ComApartment apartment;
    HWND strip = SolidWindow(nullptr, RGB(0, 0, 200), RECT{0, 0, 60, 16});
    // The child covers x from 8 to 56 of the 60 columns, so the samples at x 2 and 58 hit the
    // parent and the one at 30 hits the child.
    HWND child = SolidWindow(strip, RGB(250, 120, 10), RECT{8, 0, 57, 16});
    // No message loop runs here: UpdateWindow sends WM_PAINT straight to the window procedure, so
    // both windows are painted before the capture.
    UpdateWindow(strip);
    UpdateWindow(child);
    PngScreenshot::Pixels pixels;
    ASSERT_TRUE(PngScreenshot::Capture(strip, pixels));
    EXPECT_EQ(pixels.Width, 60);
    EXPECT_EQ(pixels.Height, 16);
    // A COLORREF keeps blue in its high byte, but a captured pixel reads as 0xRRGGBB: RGB(0, 0,
    // 200) comes out as 0x0000C8.
    EXPECT_EQ(pixels.At(2, 5), 0x0000C8u);
    EXPECT_EQ(pixels.At(30, 5), 0xFA780Au);
    EXPECT_EQ(pixels.At(58, 15), 0x0000C8u);

    ScratchFolder folder;
    std::wstring error;
    ASSERT_EQ(PngScreenshot::Write(pixels, folder / L"strip.png", error), S_OK) << std::string(error.begin(), error.end());
    // A PNG file starts with the byte 0x89, and the three letters follow it.
    EXPECT_EQ(ReadBytes(folder / L"strip.png").substr(1, 3), "PNG");
    PngScreenshot::Pixels back;
    ASSERT_EQ(PngScreenshot::Read(folder / L"strip.png", back), S_OK);
    EXPECT_EQ(back.Width, 60);
    EXPECT_EQ(back.Values, pixels.Values);

    EXPECT_TRUE(FAILED(PngScreenshot::Write(pixels, folder / L"missing\\strip.png", error)));
    EXPECT_NE(error.find(L"missing\\strip.png"), std::wstring::npos);
    DestroyWindow(strip);
}

}  // namespace
