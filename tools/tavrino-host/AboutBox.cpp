/*
 * Shows a picture and its text in a modal dialog. Show keeps the content on its own stack and
 * passes its address as the dialog's init parameter; WM_INITDIALOG fills the controls from it and
 * stores a bitmap copy of the picture back into it, and OK or Cancel takes that bitmap off the
 * control before the dialog ends.
 */
#include "tools/tavrino-host/AboutBox.h"
#include "kit/ErrorBoundary.h"
#include "tools/tavrino-host/HostHandles.h"
#include "tools/tavrino-host/HostResources.h"
#include "tools/tavrino-host/PictureIcon.h"

namespace {

// Outlives the dialog, since DialogBoxParamW returns only when the box is closed. Picture is a
// plain pointer without a reference of its own, so the caller must hold the picture until Show
// returns.
struct AboutContent {
    IPicture* Picture;
    std::wstring Text;
    BitmapHandle Bitmap;
};

INT_PTR CALLBACK AboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded(
        [&]() -> INT_PTR {
            switch (message) {
            case WM_INITDIALOG: {
                auto* content = reinterpret_cast<AboutContent*>(lParam);
                SetDlgItemTextW(dialog, IDC_ABOUT_TEXT, content->Text.c_str());
                SIZE size{};
                content->Bitmap = PictureIcon::Copy(content->Picture, size);
                if (content->Bitmap) {
                    // The static control shows the bitmap but does not own it.
                    SendDlgItemMessageW(dialog, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                                        reinterpret_cast<LPARAM>(content->Bitmap.Get()));
                }
                return TRUE;
            }
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                    // Detaches the bitmap first, so that the control does not refer to it when
                    // Show's content goes out of scope.
                    SendDlgItemMessageW(dialog, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, 0);
                    EndDialog(dialog, LOWORD(wParam));
                    return TRUE;
                }
                return FALSE;
            default:
                return FALSE;
            }
        },
        [](HRESULT) -> INT_PTR { return FALSE; });
}

}  // namespace

std::wstring AboutBox::DisplayText(std::wstring_view text) {
    std::wstring display;
    display.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        // The test for i == 0 comes first because there is no text[i - 1] then. "a\nb" becomes
        // "a\r\nb", while "a\r\nb" stays as it is.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) display += L'\r';
        display += text[i];
    }
    return display;
}

void AboutBox::Show(HWND owner, IPicture* picture, std::wstring_view text) {
    AboutContent content{picture, DisplayText(text), {}};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HOST_ABOUT), owner, AboutProcedure,
                    reinterpret_cast<LPARAM>(&content));
}
