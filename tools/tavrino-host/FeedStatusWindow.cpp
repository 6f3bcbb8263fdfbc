#include "tools/tavrino-host/FeedStatusWindow.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "platform/GlobalMemoryHandle.h"
#include "tools/tavrino-host/HostResources.h"
#include <commctrl.h>
#include <algorithm>
#include <cstring>

namespace {

constexpr UINT_PTR RefreshTimer = 1;
constexpr UINT RefreshMilliseconds = 500;
const wchar_t* const ColumnNames[] = {L"Feed", L"Outcome", L"Last tried", L"Messages"};
// Shares of the list's width, in hundredths.
constexpr int ColumnShares[] = {33, 32, 24, 11};

template <class Get>
std::wstring TextOf(Get get) {
    Bstr text;
    if (FAILED(get(text.Put()))) return {};
    return std::wstring(text.View());
}

// A time as the user's locale writes it; empty for no time (a feed not tried).
std::wstring TimeText(DATE date) {
    SYSTEMTIME time;
    if (date == 0 || !VariantTimeToSystemTime(date, &time)) return {};
    wchar_t day[64] = L"", clock[64] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, day, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, 64);
    return std::wstring(day) + L" " + clock;
}

}  // namespace

FeedStatusWindow::~FeedStatusWindow() { Close(); }

void FeedStatusWindow::Close() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    feeds_ = {};
}

bool FeedStatusWindow::Show(HWND owner, ComPtr<ITavrinoGadget2> feeds) {
    if (window_) {
        SetForegroundWindow(window_);
        return true;
    }
    if (!feeds) return false;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    feeds_ = std::move(feeds);
    window_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HOST_FEED_STATUS), owner, Procedure,
                                 reinterpret_cast<LPARAM>(this));
    if (!window_) {
        feeds_ = {};
        return false;
    }
    RECT opened{};
    GetWindowRect(window_, &opened);
    if (smallest_.cx == 0) smallest_ = SIZE{opened.right - opened.left, opened.bottom - opened.top};
    if (kept_.cx > 0) SetWindowPos(window_, nullptr, 0, 0, kept_.cx, kept_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceBeside(owner);
    ShowWindow(window_, SW_SHOW);
    return true;
}

void FeedStatusWindow::PlaceBeside(HWND owner) {
    // Below the strip, or above it when the work area ends first.
    RECT strip{}, box{};
    if (!owner || !GetWindowRect(owner, &strip) || !GetWindowRect(window_, &box)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    LONG top = strip.bottom + height <= work.bottom ? strip.bottom : strip.top - height;
    top = std::max(work.top, std::min(top, work.bottom - height));
    const LONG left = std::max(work.left, std::min(strip.left, work.right - width));
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool FeedStatusWindow::DialogMessage(MSG& message) {
    return window_ && IsDialogMessageW(window_, &message);
}

std::vector<FeedStatusWindow::Row> FeedStatusWindow::Read(ITavrinoGadget2* feeds) {
    std::vector<Row> rows;
    LONG count = 0;
    if (!feeds || FAILED(feeds->get_FeedCount(&count))) return rows;
    for (LONG i = 0; i < count; ++i) {
        Row row;
        row.Address = TextOf([&](BSTR* text) { return feeds->get_FeedAddress(i, text); });
        row.Outcome = TextOf([&](BSTR* text) { return feeds->get_FeedOutcome(i, text); });
        DATE time = 0;
        if (SUCCEEDED(feeds->get_FeedTime(i, &time))) row.Time = TimeText(time);
        LONG messages = 0;
        if (SUCCEEDED(feeds->get_FeedMessageCount(i, &messages))) row.Messages = std::to_wstring(messages);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::wstring FeedStatusWindow::ListText() const {
    std::wstring text = std::wstring(ColumnNames[0]) + L"\t" + ColumnNames[1] + L"\t" + ColumnNames[2] + L"\t" +
                        ColumnNames[3] + L"\r\n";
    for (const Row& row : rows_)
        text += row.Address + L"\t" + row.Outcome + L"\t" + row.Time + L"\t" + row.Messages + L"\r\n";
    return text;
}

void FeedStatusWindow::Prepare() {
    RECT client{};
    GetClientRect(window_, &client);
    laidOutFor_ = SIZE{client.right, client.bottom};
    placed_.clear();
    for (const int id : {IDC_FEED_STATUS_LIST, IDC_FEED_STATUS_COPY, IDCANCEL}) {
        RECT rect{};
        GetWindowRect(GetDlgItem(window_, id), &rect);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
        placed_.push_back({id, rect});
    }
    const HWND list = GetDlgItem(window_, IDC_FEED_STATUS_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT listClient{};
    GetClientRect(list, &listClient);
    const int width = listClient.right - GetSystemMetrics(SM_CXVSCROLL);
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | (i == 3 ? LVCF_FMT : 0);
        column.fmt = LVCFMT_RIGHT;
        column.cx = width * ColumnShares[i] / 100;
        column.pszText = const_cast<wchar_t*>(ColumnNames[i]);
        column.iSubItem = i;
        ListView_InsertColumn(list, i, &column);
    }
    Refresh();
    SetTimer(window_, RefreshTimer, RefreshMilliseconds, nullptr);
}

void FeedStatusWindow::Refresh() {
    std::vector<Row> rows = Read(feeds_.Get());
    if (rows == rows_) return;
    rows_ = std::move(rows);
    const HWND list = GetDlgItem(window_, IDC_FEED_STATUS_LIST);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(row.Address.c_str());
        const int at = ListView_InsertItem(list, &item);
        if (at < 0) break;
        ListView_SetItemText(list, at, 1, const_cast<wchar_t*>(row.Outcome.c_str()));
        ListView_SetItemText(list, at, 2, const_cast<wchar_t*>(row.Time.c_str()));
        ListView_SetItemText(list, at, 3, const_cast<wchar_t*>(row.Messages.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void FeedStatusWindow::Copy() const {
    const std::wstring text = ListText();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    GlobalMemoryHandle memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return;
    void* data = GlobalLock(memory.Get());
    if (!data) return;
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(memory.Get());
    if (!OpenClipboard(window_)) return;
    EmptyClipboard();
    // The clipboard owns the memory once it took it.
    if (SetClipboardData(CF_UNICODETEXT, memory.Get())) memory.Release();
    CloseClipboard();
}

INT_PTR CALLBACK FeedStatusWindow::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded(
        [&]() -> INT_PTR {
            if (message == WM_INITDIALOG) {
                SetWindowLongPtrW(dialog, DWLP_USER, lParam);
                auto* self = reinterpret_cast<FeedStatusWindow*>(lParam);
                self->window_ = dialog;
                self->Prepare();
                return TRUE;
            }
            auto* self = reinterpret_cast<FeedStatusWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
            return self ? self->Handle(message, wParam, lParam) : FALSE;
        },
        [](HRESULT) -> INT_PTR { return FALSE; });
}

void FeedStatusWindow::Layout(int width, int height) {
    const int dx = width - laidOutFor_.cx, dy = height - laidOutFor_.cy;
    for (const Placed& control : placed_) {
        RECT rect = control.rect;
        if (control.id == IDC_FEED_STATUS_LIST) {
            rect.right += dx;
            rect.bottom += dy;
        } else {
            OffsetRect(&rect, dx, dy);
        }
        MoveWindow(GetDlgItem(window_, control.id), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   TRUE);
    }
}

INT_PTR FeedStatusWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && !placed_.empty()) Layout(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_GETMINMAXINFO:
        if (smallest_.cx > 0) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{smallest_.cx, smallest_.cy};
        return TRUE;
    case WM_TIMER:
        if (wParam == RefreshTimer) Refresh();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_FEED_STATUS_COPY) {
            Copy();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            Close();
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (RECT rect{}; GetWindowRect(window_, &rect)) kept_ = SIZE{rect.right - rect.left, rect.bottom - rect.top};
        KillTimer(window_, RefreshTimer);
        SetWindowLongPtrW(window_, DWLP_USER, 0);
        window_ = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
