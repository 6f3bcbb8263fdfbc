/*
 * Widens static text controls in place when their text needs more pixels than their client area
 * has. Fit lists the dialog's direct children, picks the labels with IsLabel, measures each with
 * TextWidth and works out how far its left or right edge may move. Nothing is kept between calls:
 * rectangles are read from the windows each time, in the dialog's client coordinates, so the
 * dialog and its texts must exist first.
 */
#include "options/PageLabels.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Space kept between a grown label and its neighbour or the page's edge, in dialog units.
constexpr int GapUnits = 2;

RECT PlaceIn(HWND dialog, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsGroupBox(HWND child) {
    wchar_t kind[16] = L"";
    GetClassNameW(child, kind, 16);
    return _wcsicmp(kind, L"Button") == 0 && (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

}  // namespace

bool PageLabels::IsLabel(HWND child) {
    wchar_t kind[16] = L"";
    GetClassNameW(child, kind, 16);
    if (_wcsicmp(kind, L"Static") != 0) return false;
    // SS_ types are numbers under a mask, not flags, and SS_LEFT is 0, so they are compared whole.
    const auto type = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE)) & SS_TYPEMASK;
    return (type == SS_LEFT || type == SS_RIGHT || type == SS_CENTER || type == SS_LEFTNOWORDWRAP) &&
           GetWindowTextLengthW(child) > 0;
}

int PageLabels::TextWidth(HWND label) {
    // One unit more for the terminator; the count really copied then sets the length.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
    const WindowDc dc(label);
    // A width of 0 makes Fit leave the label alone.
    if (!dc) return 0;
    // A fresh device context has the system font, which would give the wrong width.
    const SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(label, GWL_STYLE));
    RECT measured{0, 0, 0, 0};
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &measured,
              DT_CALCRECT | DT_SINGLELINE | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
    return measured.right - measured.left;
}

void PageLabels::Fit(HWND dialog) {
    RECT page{};
    GetClientRect(dialog, &page);
    RECT gap{0, 0, GapUnits, 0};
    MapDialogRect(dialog, &gap);
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    for (const HWND label : children) {
        if (!IsLabel(label)) continue;
        RECT place = PlaceIn(dialog, label);
        RECT client{};
        GetClientRect(label, &client);
        const int need = TextWidth(label) - client.right;
        if (need <= 0) continue;
        const bool toTheLeft = (static_cast<DWORD>(GetWindowLongPtrW(label, GWL_STYLE)) & SS_TYPEMASK) == SS_RIGHT;
        // The nearest neighbour on that side in the same row; group boxes frame rows and are no neighbours.
        LONG limit = toTheLeft ? page.left + gap.right : page.right - gap.right;
        for (const HWND other : children) {
            if (other == label || IsGroupBox(other) || !IsWindowVisible(other)) continue;
            // Read anew for each label, so one widened earlier counts at its new size.
            const RECT beside = PlaceIn(dialog, other);
            if (beside.bottom <= place.top || beside.top >= place.bottom) continue;
            if (toTheLeft && beside.right <= place.left) limit = std::max(limit, beside.right + gap.right);
            if (!toTheLeft && beside.left >= place.right) limit = std::min(limit, beside.left - gap.right);
        }
        // The limit may lie inside the label, and the inner min or max then keeps the old edge, so
        // a label never shrinks. With right 60 and need 30, limit 76 gives 76, limit 200 gives 90
        // and limit 58 leaves 60.
        if (toTheLeft)
            place.left = std::max<LONG>(std::min<LONG>(place.left, limit), place.left - need);
        else
            place.right = std::min<LONG>(std::max<LONG>(place.right, limit), place.right + need);
        MoveWindow(label, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
    }
}
