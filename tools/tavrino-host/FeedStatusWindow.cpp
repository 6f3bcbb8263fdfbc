/*
 * Shows a modeless window with one row for each feed, kept current by a timer while it is open.
 * Show creates the dialog, WM_INITDIALOG leads to Prepare, and each Refresh reads a fresh table
 * from the gadget, compares it with rows_ and redraws what differs. The list control stores no
 * text and asks CellText for it, so rows_ is the one source for both the screen and the copied
 * text. Sizes outlive the window: the first opening sets the smallest size, and each closing
 * records the size for the next.
 */
#include "tools/tavrino-host/FeedStatusWindow.h"
#include "kit/Bstr.h"
#include "kit/Variant.h"
#include "platform/GlobalMemoryHandle.h"
#include "platform/LocalTimeText.h"
#include "tools/tavrino-host/HostResources.h"
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

namespace {

constexpr UINT_PTR RefreshTimer = 1;
constexpr UINT RefreshMilliseconds = 500;
// The order matters: Read, CellText and ListText use the same four fields by position.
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
    return LocalTimeText(time);
}

}  // namespace

FeedStatusWindow::~FeedStatusWindow() { Close(); }

void FeedStatusWindow::Close() {
    // The dialog is not told of an end it is given: its size is kept first.
    if (Window()) KeepSize();
    dialog_.Destroy();
    feeds_ = {};
}

// Must run while the window still exists, as its rectangle cannot be had afterwards. Close calls
// it before destroying the dialog, and WM_DESTROY covers an end that comes from outside.
void FeedStatusWindow::KeepSize() {
    if (RECT rect{}; GetWindowRect(Window(), &rect)) kept_ = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    KillTimer(Window(), RefreshTimer);
}

// When the window is already open it only comes to the front, and the feeds passed in are not
// used.
bool FeedStatusWindow::Show(HWND owner, ComPtr<ITavrinoGadget2> feeds) {
    if (Window()) {
        SetForegroundWindow(Window());
        return true;
    }
    if (!feeds) return false;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // Set before the dialog is made, because Prepare runs during WM_INITDIALOG and its Refresh
    // already reads through feeds_.
    feeds_ = std::move(feeds);
    const bool made = dialog_.Create(IDD_HOST_FEED_STATUS, owner, [this](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
        result = Handle(message, wParam, lParam);
        return true;
    });
    if (!made) {
        feeds_ = {};
        return false;
    }
    RECT opened{};
    GetWindowRect(Window(), &opened);
    // Taken once, before the kept size is applied; otherwise a window the user had enlarged would
    // set the minimum.
    if (smallest_.cx == 0) smallest_ = SIZE{opened.right - opened.left, opened.bottom - opened.top};
    if (kept_.cx > 0) SetWindowPos(Window(), nullptr, 0, 0, kept_.cx, kept_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes after the resizing, since the position is worked out from the window's final size.
    PlaceBeside(owner);
    ShowWindow(Window(), SW_SHOW);
    return true;
}

void FeedStatusWindow::PlaceBeside(HWND owner) {
    // Below the strip, or above it when the work area ends first.
    RECT strip{}, box{};
    if (!owner || !GetWindowRect(owner, &strip) || !GetWindowRect(Window(), &box)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    // With a work area ending at 1040, a strip from 1000 to 1030 and a window 300 high, 1330 is
    // too low, so the top becomes 700.
    LONG top = strip.bottom + height <= work.bottom ? strip.bottom : strip.top - height;
    // The outer max wins when the window is larger than the work area, so its top edge stays in
    // view; the left edge below is treated alike.
    top = std::max(work.top, std::min(top, work.bottom - height));
    const LONG left = std::max(work.left, std::min(strip.left, work.right - width));
    SetWindowPos(Window(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// For the message loop: true means the dialog has dealt with the message, such as a Tab key, and
// it must not be dispatched again.
bool FeedStatusWindow::DialogMessage(MSG& message) {
    return Window() && IsDialogMessageW(Window(), &message);
}

std::wstring FeedStatusWindow::Row::Time() const { return TimeText(Tried); }

std::vector<FeedStatusWindow::Row> FeedStatusWindow::Read(ITavrinoGadget2* feeds) {
    std::vector<Row> rows;
    Variant table;
    // Only a plain array of variants is accepted; a failure or another type gives no rows.
    if (!feeds || FAILED(feeds->get_FeedStatusRows(table.Put())) || table.Get().vt != (VT_ARRAY | VT_VARIANT))
        return rows;
    SAFEARRAY* array = table.Get().parray;
    // These are last indexes, not counts, and the lower bounds are taken to be 0. Four fields
    // therefore need lastField to be at least 3, and a table without feeds has lastFeed -1, which
    // makes count 0.
    LONG lastFeed = -1, lastField = -1;
    if (SafeArrayGetDim(array) != 2 || FAILED(SafeArrayGetUBound(array, 1, &lastFeed)) ||
        FAILED(SafeArrayGetUBound(array, 2, &lastField)) || lastField < 3)
        return rows;
    const size_t count = static_cast<size_t>(lastFeed + 1);
    VARIANT* cells = nullptr;
    if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)))) return rows;
    rows.resize(count);
    // The first index varies fastest: the cell (feed, field) is at feed + field * count.
    const auto text = [](const VARIANT& cell) {
        return cell.vt == VT_BSTR && cell.bstrVal ? std::wstring(cell.bstrVal, SysStringLen(cell.bstrVal)) : std::wstring();
    };
    // With three feeds, the cells of feed 1 are at 1, 4, 7 and 10. A cell of an unexpected type
    // becomes empty text, or the date 0, which is shown as blank.
    for (size_t i = 0; i < count; ++i) {
        Row& row = rows[i];
        row.Address = text(cells[i]);
        row.Outcome = text(cells[i + count]);
        const VARIANT& time = cells[i + 2 * count];
        row.Tried = time.vt == VT_DATE ? time.date : 0;
        const VARIANT& messages = cells[i + 3 * count];
        row.Messages = messages.vt == VT_I4 ? std::to_wstring(messages.lVal) : std::wstring();
    }
    SafeArrayUnaccessData(array);
    return rows;
}

std::wstring FeedStatusWindow::ListText() const {
    std::wstring text = std::wstring(ColumnNames[0]) + L"\t" + ColumnNames[1] + L"\t" + ColumnNames[2] + L"\t" +
                        ColumnNames[3] + L"\r\n";
    for (const Row& row : rows_)
        text += row.Address + L"\t" + row.Outcome + L"\t" + row.Time() + L"\t" + row.Messages + L"\r\n";
    return text;
}

void FeedStatusWindow::Prepare() {
    RECT client{};
    GetClientRect(Window(), &client);
    // The client size and the control rectangles recorded here belong together: Layout works out
    // each later placement from this pair.
    laidOutFor_ = SIZE{client.right, client.bottom};
    placed_.clear();
    for (const int id : {IDC_FEED_STATUS_LIST, IDC_FEED_STATUS_COPY, IDCANCEL}) {
        RECT rect{};
        GetWindowRect(GetDlgItem(Window(), id), &rect);
        // Turns the two corners from screen into client coordinates, which MoveWindow expects for
        // child windows.
        MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&rect), 2);
        placed_.push_back({id, rect});
    }
    const HWND list = GetDlgItem(Window(), IDC_FEED_STATUS_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT listClient{};
    GetClientRect(list, &listClient);
    // Room for the vertical scroll bar is set aside now, so that its appearance does not make the
    // columns too wide.
    const int width = listClient.right - GetSystemMetrics(SM_CXVSCROLL);
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW column{};
        // The alignment counts only where LVCF_FMT is set, so just the last column, the numbers,
        // is aligned right.
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | (i == 3 ? LVCF_FMT : 0);
        column.fmt = LVCFMT_RIGHT;
        // A width of 600 is split into 198, 192, 144 and 66.
        column.cx = width * ColumnShares[i] / 100;
        column.pszText = const_cast<wchar_t*>(ColumnNames[i]);
        column.iSubItem = i;
        ListView_InsertColumn(list, i, &column);
    }
    Refresh();
    SetTimer(Window(), RefreshTimer, RefreshMilliseconds, nullptr);
}

// The list holds no text of its own: it asks for each cell it draws, and
// only the rows that changed are drawn again.
void FeedStatusWindow::Refresh() {
    std::vector<Row> rows = Read(feeds_.Get());
    if (rows == rows_) return;
    const HWND list = GetDlgItem(Window(), IDC_FEED_STATUS_LIST);
    const size_t kept = std::min(rows.size(), rows_.size());
    const bool resized = rows.size() != rows_.size();
    std::vector<std::pair<int, int>> changed;  // runs of rows, first and last
    // Neighbouring changes are joined into one run: changed rows 2, 3, 4 and 7 give (2, 4) and (7,
    // 7).
    for (size_t i = 0; i < kept; ++i) {
        if (rows[i] == rows_[i]) continue;
        if (!changed.empty() && changed.back().second + 1 == static_cast<int>(i))
            changed.back().second = static_cast<int>(i);
        else
            changed.emplace_back(static_cast<int>(i), static_cast<int>(i));
    }
    // Replaced before the list is told anything, because drawing calls back into CellText, which
    // reads rows_.
    rows_ = std::move(rows);
    // The flags keep the scroll position and prevent a repaint of the whole list.
    if (resized) ListView_SetItemCountEx(list, static_cast<int>(rows_.size()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    // Added rows form a run of their own: growth from three rows to five adds (3, 4).
    if (resized && rows_.size() > kept) changed.emplace_back(static_cast<int>(kept), static_cast<int>(rows_.size()) - 1);
    // Only rows in view are drawn again; the others are asked for when they come into view.
    const int top = ListView_GetTopIndex(list), bottom = top + ListView_GetCountPerPage(list);
    for (const auto& [first, last] : changed)
        if (first <= bottom && last >= top) ListView_RedrawItems(list, std::max(first, top), std::min(last, bottom));
}

void FeedStatusWindow::CellText(NMLVDISPINFOW& cell) const {
    if (!(cell.item.mask & LVIF_TEXT) || !cell.item.pszText || cell.item.cchTextMax <= 0) return;
    // Emptied first, so that an index outside the rows or columns leaves a blank cell.
    cell.item.pszText[0] = L'\0';
    if (cell.item.iItem < 0 || static_cast<size_t>(cell.item.iItem) >= rows_.size()) return;
    const Row& row = rows_[static_cast<size_t>(cell.item.iItem)];
    if (cell.item.iSubItem < 0 || cell.item.iSubItem > 3) return;
    const std::wstring time = cell.item.iSubItem == 2 ? row.Time() : std::wstring();
    const std::wstring* fields[] = {&row.Address, &row.Outcome, &time, &row.Messages};
    const std::wstring& text = *fields[cell.item.iSubItem];
    // One place is kept for the terminator: a buffer of 260 takes at most 259 characters, and
    // longer text is cut.
    const size_t length = std::min(text.size(), static_cast<size_t>(cell.item.cchTextMax - 1));
    std::wmemcpy(cell.item.pszText, text.data(), length);
    cell.item.pszText[length] = L'\0';
}

void FeedStatusWindow::Copy() const {
    const std::wstring text = ListText();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // The clipboard needs movable global memory. It is filled before the clipboard is opened, so a
    // failed allocation leaves the clipboard's contents alone.
    GlobalMemoryHandle memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return;
    void* data = GlobalLock(memory.Get());
    if (!data) return;
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(memory.Get());
    if (!OpenClipboard(Window())) return;
    EmptyClipboard();
    // The clipboard owns the memory once it took it.
    if (SetClipboardData(CF_UNICODETEXT, memory.Get())) memory.Release();
    CloseClipboard();
}

void FeedStatusWindow::Layout(int width, int height) {
    // Measured from the recorded layout, not from the last size, so repeated resizing adds up no
    // error. If the client area grows from 400 by 300 to 500 by 350, the list gains 100 and 50,
    // and the other controls move by as much.
    const int dx = width - laidOutFor_.cx, dy = height - laidOutFor_.cy;
    for (const Placed& control : placed_) {
        RECT rect = control.rect;
        if (control.id == IDC_FEED_STATUS_LIST) {
            rect.right += dx;
            rect.bottom += dy;
        } else {
            OffsetRect(&rect, dx, dy);
        }
        MoveWindow(GetDlgItem(Window(), control.id), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   TRUE);
    }
}

INT_PTR FeedStatusWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Prepare();
        return TRUE;
    case WM_SIZE:
        // A minimised window has no useful client size, and without recorded placements there is
        // nothing to lay out from.
        if (wParam != SIZE_MINIMIZED && !placed_.empty()) Layout(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_GETMINMAXINFO:
        if (smallest_.cx > 0) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{smallest_.cx, smallest_.cy};
        return TRUE;
    case WM_TIMER:
        if (wParam == RefreshTimer) Refresh();
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->idFrom == IDC_FEED_STATUS_LIST && header->code == LVN_GETDISPINFOW) {
            CellText(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_FEED_STATUS_COPY) {
            Copy();
            return TRUE;
        }
        // The Esc key and the caption's close button arrive here too, as the dialog manager turns
        // both into IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL) {
            Close();
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // Destroyed with its owner.
        KeepSize();
        return FALSE;
    default:
        return FALSE;
    }
}
