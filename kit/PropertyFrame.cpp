#include "kit/PropertyFrame.h"
#include "kit/DialogWindowTemplate.h"
#include "kit/ErrorBoundary.h"
#include "kit/InputMessages.h"
#include "kit/Module.h"
#include "kit/PropertyFrameSite.h"
#include "kit/PropertyPageState.h"
#include "kit/TaskMemory.h"
#include "platform/ComFailure.h"
#include "platform/WideText.h"
#include <commctrl.h>
#include <algorithm>

HRESULT ShowPropertyFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount, LPUNKNOWN* objects,
                          ULONG pageCount, LPCLSID pageClasses, LCID locale, DWORD, LPVOID) {
    // A null array passes only with a count of zero. Having no objects is accepted, but having no
    // pages is refused just below with E_INVALIDARG.
    if (caption == nullptr || (objectCount > 0 && objects == nullptr) || (pageCount > 0 && pageClasses == nullptr))
        return E_POINTER;
    if (pageCount == 0) return E_INVALIDARG;
    return ComBoundary([&] {
        PropertyFrame frame(owner, caption, objectCount, objects, locale);
        return frame.Run(pageCount, pageClasses);
    });
}

HRESULT ShowObjectPages(HWND owner, IUnknown* object, LPCOLESTR caption, PropertyFrameFunction frame) {
    ComPtr<ISpecifyPropertyPages> specify;
    HRESULT result = object->QueryInterface(IID_ISpecifyPropertyPages, specify.PutVoid());
    if (FAILED(result)) return result;
    CAUUID pages{};
    result = specify->GetPages(&pages);
    if (FAILED(result)) return result;
    // Owns the array that GetPages allocated, so that it is freed on each return from here, and
    // only after the frame has finished with it.
    const TaskMemory<GUID> pageList(pages.pElems);
    if (pages.cElems == 0) return S_OK;
    IUnknown* objects[] = {object};
    return frame(owner, 0, 0, caption, 1, objects, pages.cElems, pageList.Get(), GetUserDefaultLCID(), 0, nullptr);
}

// The owner is raised to its top-level window, because disabling a child alone would leave the
// rest of that window usable. The caption is the frame's own copy, but objects is only a pointer:
// the caller's array must outlive the frame.
PropertyFrame::PropertyFrame(HWND owner, std::wstring caption, ULONG objectCount, LPUNKNOWN* objects, LCID locale)
    : owner_(owner ? GetAncestor(owner, GA_ROOT) : nullptr),
      caption_(std::move(caption)),
      objectCount_(objectCount),
      objects_(objects),
      locale_(locale) {}

PropertyFrame::~PropertyFrame() {
    // Covers an exception out of Run, such as a failed site in MakePages: the pages made so far
    // are released and a disabled owner is enabled. After a normal Run the page list is already
    // empty and the owner flag clear.
    Close();
}

HRESULT PropertyFrame::Run(ULONG pageCount, const CLSID* pageClasses) {
    // Registers the tab control's window class, which MakeWindow needs.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    const HRESULT made = MakePages(pageCount, pageClasses);
    // A failed page decides the result only when none is left. If two of three classes can be
    // made, the frame opens with two tabs and the failure is dropped.
    if (pages_.empty()) return FAILED(made) ? made : E_FAIL;
    if (!MakeWindow()) {
        // Read before Close, whose window and page calls could overwrite the thread's last error.
        const DWORD error = GetLastError();
        Close();
        return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    // Modal: the owner takes no input until the frame has gone.
    if (owner_ != nullptr && IsWindowEnabled(owner_)) {
        EnableWindow(owner_, FALSE);
        // Set only when the frame itself disabled the owner, so that Close leaves an owner alone
        // that was disabled before.
        ownerDisabled_ = true;
    }
    ShowPage(0);
    ShowWindow(window_.Handle(), SW_SHOW);
    // Searched after ShowPage, which has put an activated page's holder first in the tab order, so
    // the focus lands on the page's first tab stop if it has one.
    if (HWND first = GetNextDlgTabItem(window_.Handle(), nullptr, FALSE)) SetFocus(first);
    const std::optional<WPARAM> quit = RunLoop();
    Close();
    // A quit request that arrived meanwhile belongs to the caller's loop.
    if (quit) PostQuitMessage(static_cast<int>(*quit));
    return S_OK;
}

HRESULT PropertyFrame::MakePages(ULONG pageCount, const CLSID* pageClasses) {
    HRESULT failure = S_OK;
    for (ULONG i = 0; i < pageCount; ++i) {
        Page page;
        const HRESULT created = CoCreateInstance(pageClasses[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                                 page.Object.PutVoid());
        if (FAILED(created) || !page.Object) {
            // A page that cannot be made is left out; the others are shown.
            failure = FAILED(created) ? created : E_NOINTERFACE;
            continue;
        }
        // Unlike a page, a site that cannot be made is not skipped: the exception leaves Run and
        // ends the whole frame.
        ThrowIfFailed(PropertyFrameSite::CreateInstance(nullptr, IID_IPropertyPageSite, page.Site.PutVoid()));
        // Attached before the page sees the site, since a page may call it at once. The size is
        // the index that push_back is about to give: if the second of three classes failed, the
        // third becomes page 1.
        static_cast<PropertyFrameSite*>(page.Site.Get())->Attach(this, pages_.size(), locale_);
        pages_.push_back(std::move(page));
        // Valid only until the next push_back, which may move the entries.
        Page& added = pages_.back();
        added.Object->SetPageSite(added.Site.Get());
        added.Object->SetObjects(objectCount_, objects_);
        PROPPAGEINFO info{};
        info.cb = sizeof(info);
        // A page that gives no information is kept, with an empty title and a size of 0 x 0 that
        // does not affect the largest size.
        if (SUCCEEDED(added.Object->GetPageInfo(&info))) {
            // The caller owns all three strings, so the two unused ones are taken as well, to be
            // freed.
            const TaskMemory<OLECHAR> title(info.pszTitle), help(info.pszHelpFile), document(info.pszDocString);
            if (title) added.Title = title.Get();
            added.Size = info.size;
        }
    }
    return failure;
}

bool PropertyFrame::MakeWindow() {
    DialogWindowTemplate frame;
    frame.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    frame.ExStyle = WS_EX_DLGMODALFRAME;
    frame.Title = std::u16string(AsUtf16(caption_)) + u" Properties";
    frame.PointSize = PropertySheetPoints;
    frame.Weight = FW_NORMAL;
    frame.Charset = DEFAULT_CHARSET;
    frame.Face = PropertySheetFace;
    const std::vector<uint16_t> words = frame.Write();
    if (!window_.Create(words.data(), owner_,
                        [this](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                            return HandleMessage(message, wParam, lParam, result);
                        }))
        return false;
    const HWND window = window_.Handle();
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const HINSTANCE instance = Module::Instance();

    // The standard measures of a dialog, in its own dialog units.
    RECT margin{7, 7, 0, 0}, button{0, 0, 50, 14}, gap{4, 7, 0, 0};
    MapDialogRect(window, &margin);
    MapDialogRect(window, &button);
    MapDialogRect(window, &gap);

    const HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0,
                                      0, 0, window, reinterpret_cast<HMENU>(PageTabs), instance, nullptr);
    if (tabs == nullptr) return false;
    SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SIZE largest{0, 0};
    for (size_t i = 0; i < pages_.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = pages_[i].Title.data();
        SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        largest.cx = std::max(largest.cx, pages_[i].Size.cx);
        largest.cy = std::max(largest.cy, pages_[i].Size.cy);
    }
    // The pages fill the tab control's display area.
    pageRect_ = {0, 0, largest.cx, largest.cy};
    RECT tabRect = pageRect_;
    SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tabRect));
    OffsetRect(&pageRect_, margin.left - tabRect.left, margin.top - tabRect.top);
    OffsetRect(&tabRect, margin.left - tabRect.left, margin.top - tabRect.top);
    MoveWindow(tabs, tabRect.left, tabRect.top, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top, FALSE);

    // OK, Cancel and Apply in a row under the tabs, on the right.
    const int top = tabRect.bottom + gap.top;
    struct Button {
        int id;
        const wchar_t* text;
        DWORD style;
    };
    const Button buttons[] = {{IDOK, L"OK", BS_DEFPUSHBUTTON},
                              {IDCANCEL, L"Cancel", BS_PUSHBUTTON},
                              {ApplyButton, L"&Apply", BS_PUSHBUTTON | WS_DISABLED}};
    int left = tabRect.right - 3 * button.right - 2 * gap.left;
    for (const Button& b : buttons) {
        const HWND made = CreateWindowExW(0, L"Button", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, left, top,
                                          button.right, button.bottom, window, reinterpret_cast<HMENU>(INT_PTR(b.id)),
                                          instance, nullptr);
        if (made == nullptr) return false;
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        left += button.right + gap.left;
    }

    // The whole frame, centred on the owner or else on the work area, and
    // kept inside the work area of the owner's monitor (a strip along the
    // bottom of the screen would put its buttons below the screen's edge).
    RECT frameRect{0, 0, tabRect.right + margin.left, top + button.bottom + margin.top};
    AdjustWindowRectEx(&frameRect, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    RECT work{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY), &monitor))
        work = monitor.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT around = work;
    if (owner_ != nullptr) GetWindowRect(owner_, &around);
    const int width = frameRect.right - frameRect.left;
    const int height = frameRect.bottom - frameRect.top;
    const auto within = [](LONG centred, LONG first, LONG end, int size) {
        return static_cast<int>(std::max<LONG>(first, std::min<LONG>(centred, end - size)));
    };
    const int x = within(around.left + (around.right - around.left - width) / 2, work.left, work.right, width);
    const int y = within(around.top + (around.bottom - around.top - height) / 2, work.top, work.bottom, height);
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Needs the page rectangle that MakeWindow works out. The holder starts hidden, and ShowPage makes
// it visible; a null result leaves the page inactive.
HWND PropertyFrame::MakeHolder() const {
    // A window of the frame's for one page to live in: whatever the page
    // makes in it is the page's, and it leads the keyboard into them.
    const HWND holder = CreateWindowExW(WS_EX_CONTROLPARENT, L"Static", L"", WS_CHILD | WS_CLIPCHILDREN, pageRect_.left,
                                        pageRect_.top, pageRect_.right - pageRect_.left, pageRect_.bottom - pageRect_.top,
                                        window_.Handle(), nullptr, Module::Instance(), nullptr);
    return holder;
}

void PropertyFrame::ShowPage(size_t index) {
    // Also catches the -1 that TCM_GETCURSEL gives without a selection, which becomes a huge index
    // when cast to size_t.
    if (index >= pages_.size()) return;
    const HWND window = window_.Handle();
    // current_ still names the page being left. On the first call both are 0, so nothing is
    // hidden.
    if (index != current_ && pages_[current_].Active) pages_[current_].Object->Show(SW_HIDE);
    current_ = index;
    Page& page = pages_[index];
    // A page is activated when first shown and then stays active until Close; later switches only
    // hide and show it, so its unsaved edits survive.
    if (!page.Active) {
        if (page.Holder == nullptr) page.Holder = MakeHolder();
        const RECT inside{0, 0, pageRect_.right - pageRect_.left, pageRect_.bottom - pageRect_.top};
        // A page whose Activate failed has no window: it is asked again when shown again.
        page.Active = page.Holder != nullptr && SUCCEEDED(page.Object->Activate(page.Holder, &inside, TRUE));
        if (page.Active) {
            // The page's windows that hold controls are control parents, so
            // that Tab moves through the page's controls and the frame's
            // buttons alike; the page keeps them so on a style change.
            for (HWND own = GetWindow(page.Holder, GW_CHILD); own != nullptr; own = GetWindow(own, GW_HWNDNEXT)) {
                if (GetWindow(own, GW_CHILD) != nullptr)
                    SetWindowLongPtrW(own, GWL_EXSTYLE, GetWindowLongPtrW(own, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
            }
            // In the tab order: the page, OK, Cancel, Apply, the tabs; the page over the tabs.
            HWND after = HWND_TOP;
            for (HWND next : {page.Holder, GetDlgItem(window, IDOK), GetDlgItem(window, IDCANCEL),
                              GetDlgItem(window, ApplyButton), GetDlgItem(window, PageTabs)}) {
                SetWindowPos(next, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                after = next;
            }
        }
    }
    // Holders are switched whether or not their page is active, so a page that failed to activate
    // shows an empty area instead of the previous page.
    for (const Page& other : pages_)
        if (other.Holder != nullptr) ShowWindow(other.Holder, &other == &page ? SW_SHOW : SW_HIDE);
    if (page.Active) page.Object->Show(SW_SHOW);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back into ShowPage.
    SendDlgItemMessageW(window, PageTabs, TCM_SETCURSEL, index, 0);
}

// Called by a page's site with the index from Attach. While a page applies, its own notices are
// dropped, including a validate that would start ApplyChanges for it again; notices from other
// pages still count.
void PropertyFrame::StatusChanged(size_t page, DWORD flags) {
    // What a page says of itself while it applies is no change of the user's.
    if (page >= pages_.size() || applying_ == page) return;
    // The flags are tested one by one, so a notice with both dirty and clean ends as clean.
    // Validate comes last, so that a page marked dirty by the same notice is applied too.
    if (flags & PROPPAGESTATUS_DIRTY) pages_[page].Changed = true;
    if (flags & PROPPAGESTATUS_CLEAN) pages_[page].Changed = false;
    UpdateApplyButton();
    if (flags & PROPPAGESTATUS_VALIDATE) ApplyChanges();
}

HRESULT PropertyFrame::TranslateForPage(MSG& message) {
    return window_.Handle() && IsDialogMessageW(window_.Handle(), &message) ? S_OK : S_FALSE;
}

// Goes on after a failure. If the first and third pages have changed and the first fails, the
// third is still applied and its flag cleared; the first keeps its flag, and the result is false.
bool PropertyFrame::ApplyChanges() {
    bool applied = true;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i].Changed) continue;
        applying_ = i;
        const HRESULT result = pages_[i].Object->Apply();
        applying_.reset();
        // A page that could not apply keeps its changes, and the frame stays open.
        if (FAILED(result))
            applied = false;
        else
            pages_[i].Changed = false;
    }
    UpdateApplyButton();
    return applied;
}

void PropertyFrame::UpdateApplyButton() {
    const HWND window = window_.Handle();
    const HWND apply = GetDlgItem(window, ApplyButton);
    // Notices can come while MakePages runs, before there is a button to update.
    if (apply == nullptr) return;
    const bool changed = std::any_of(pages_.begin(), pages_.end(), [](const Page& page) { return page.Changed; });
    // The focus moves to OK before the button is disabled, since a disabled window that kept it
    // would leave the keyboard without effect. TRUE says that the first parameter is a window
    // handle.
    if (!changed && GetFocus() == apply) SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, IDOK)), TRUE);
    EnableWindow(apply, changed);
}

bool PropertyFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
    case WM_INITDIALOG:
        // The focus goes to the page once it is shown.
        result = FALSE;
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // The flag only ends RunLoop. Pages and window are let go later in Run, not while a
            // handler of the window is still on the stack.
            if (ApplyChanges()) closing_ = true;
            break;
        case IDCANCEL:
            closing_ = true;
            break;
        case ApplyButton:
            ApplyChanges();
            break;
        default:
            return false;
        }
        result = TRUE;
        return true;
    case WM_CLOSE:
        closing_ = true;
        result = TRUE;
        return true;
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
        if (notice->idFrom != UINT_PTR(PageTabs) || notice->code != UINT(TCN_SELCHANGE)) return false;
        ShowPage(static_cast<size_t>(SendMessageW(notice->hwndFrom, TCM_GETCURSEL, 0, 0)));
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

std::optional<WPARAM> PropertyFrame::RunLoop() {
    MSG message;
    while (!closing_ && window_.Handle() != nullptr) {
        // Without a window filter the loop serves all windows of the thread, so the disabled owner
        // can still repaint.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // Zero means WM_QUIT, now taken from the queue; its exit code goes back to Run to be
        // posted again.
        if (got == 0) return message.wParam;
        if (got == -1) break;
        if (Translate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return std::nullopt;
}

bool PropertyFrame::Translate(MSG& message) {
    const HWND window = window_.Handle();
    // Messages for windows outside the frame are left to ordinary dispatch.
    if (message.hwnd != window && !IsChild(window, message.hwnd)) return false;
    const UINT kind = message.message;
    const bool input = IsKeyboardMessage(kind) || IsMouseMessage(kind);
    // Tab and Escape belong to the frame: the page's own dialog keyboard
    // handling would keep Tab inside the page and drop Escape.
    const bool frameKey = IsKeyboardMessage(kind) && (message.wParam == VK_TAB || message.wParam == VK_ESCAPE);
    // Only S_OK means that the page used the message; S_FALSE or an error lets the frame's own
    // dialog handling try it.
    if (input && !frameKey && current_ < pages_.size() && pages_[current_].Active &&
        pages_[current_].Object->TranslateAccelerator(&message) == S_OK)
        return true;
    // IsDialogMessageW has already dispatched what it handles, so RunLoop must not dispatch a
    // message again after true.
    return IsDialogMessageW(window, &message) != FALSE;
}

void PropertyFrame::Close() {
    // Every page in turn: deactivated, released from its objects and site, let go.
    for (Page& page : pages_) {
        if (page.Active) {
            page.Object->Show(SW_HIDE);
            // Done while the page's window still exists, which property_page needs to call
            // OnDeactivating.
            page.Object->Deactivate();
            page.Active = false;
        }
        // PropertyPageState::SetObjects refuses a null array even with a count of 0, so it gets
        // the address of a null entry.
        IUnknown* none = nullptr;
        page.Object->SetObjects(0, &none);
        page.Object->SetPageSite(nullptr);
        // The page may hold its own reference to the site, so the site must forget the frame
        // before the frame's references go.
        static_cast<PropertyFrameSite*>(page.Site.Get())->Detach();
        page.Object.Reset();
        page.Site.Reset();
    }
    pages_.clear();
    // The owner is enabled before the frame goes, so that it is activated again.
    if (ownerDisabled_) {
        EnableWindow(owner_, TRUE);
        ownerDisabled_ = false;
    }
    // Last, because the holders, and any windows the pages left in them, are destroyed with it.
    window_.Destroy();
}
