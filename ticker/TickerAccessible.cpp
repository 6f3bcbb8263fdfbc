/*
 * Answers a screen reader's questions about the ticker strip by reading the live control through
 * the one pointer ticker_; nothing is cached, so two calls in a row may describe two different
 * messages. The IAccessible getters refuse null out pointers, then clear the outputs, and only
 * then test the connection and the child id, so a failing call leaves no stale value behind.
 * S_FALSE stands for a valid question that has no answer, such as the value of a message without a
 * link. Role, state and default action share the test OpensLink, which keeps their answers in
 * step.
 */
#include "ticker/TickerAccessible.h"
#include "platform/LocalOffset.h"
#include "ticker/ComposedText.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "platform/WideText.h"

namespace {

// On success the string belongs to the caller, who frees it with SysFreeString; on failure *out is
// left as it was, so callers set it to null first.
HRESULT CopyOut(std::wstring_view text, BSTR* out) {
    Bstr copy(text);
    if (!copy) return E_OUTOFMEMORY;
    *out = copy.Detach();
    return S_OK;
}

void SetLong(VARIANT* variant, long value) {
    VariantInit(variant);
    variant->vt = VT_I4;
    variant->lVal = value;
}

}  // namespace

// The ticker is kept as a plain pointer that does not keep the control alive, so Disconnect must
// be called before the control goes. It is set only after creation succeeds; until then the object
// answers as a disconnected one.
ComPtr<TickerAccessible> TickerAccessible::For(AccessibleTicker& ticker) {
    ComPtr<TickerAccessible> made;
    if (FAILED(CreateInstance(nullptr, __uuidof(IAccessible), made.PutVoid())) || !made) return {};
    made->ticker_ = &ticker;
    return made;
}

// The connection is tested first, so after Disconnect even a bad child id gets
// CO_E_OBJNOTCONNECTED. Only a VT_I4 holding CHILDID_SELF (0) passes: child 1 or a VT_EMPTY
// variant gives E_INVALIDARG. Once this returns S_OK, callers may use ticker_ without a test of
// their own.
HRESULT TickerAccessible::Check(const VARIANT& child) const {
    if (ticker_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
    return S_OK;
}

STDMETHODIMP TickerAccessible::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP TickerAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TickerAccessible::get_accParent(IDispatch** parent) {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (ticker_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // The window's own standard object, whose client area this is.
    const HWND window = ticker_->TickerWindow();
    if (window == nullptr) return S_FALSE;
    // The caller receives a counted reference and must release it.
    return AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
}

STDMETHODIMP TickerAccessible::get_accChildCount(long* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return ticker_ == nullptr ? CO_E_OBJNOTCONNECTED : S_OK;
}

STDMETHODIMP TickerAccessible::get_accChild(VARIANT, IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // With no children there is no id to look up, so a connected object refuses any id,
    // CHILDID_SELF included.
    return ticker_ == nullptr ? CO_E_OBJNOTCONNECTED : E_INVALIDARG;
}

STDMETHODIMP TickerAccessible::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    return ComBoundary([&] {
        if (const HRESULT checked = Check(child); checked != S_OK) return checked;
        // The whole text, whatever part of it the strip shows now, and what the tooltip tells of it.
        return CopyOut(AsWide(AccessibleName(ticker_->Ticker().CurrentMessage(), LocalOffsetMinutes())), name);
    });
}

STDMETHODIMP TickerAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    return ComBoundary([&] {
        if (const HRESULT checked = Check(child); checked != S_OK) return checked;
        // A link's value is its address.
        const SharedText link = ticker_->Ticker().CurrentMessage().Link;
        if (link.Empty()) return S_FALSE;
        return CopyOut(AsWide(link.View()), value);
    });
}

STDMETHODIMP TickerAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr) return E_POINTER;
    *description = nullptr;
    // Paused is asked before the wording is chosen, so a ticker that is both paused and pointed at
    // is described as "Paused".
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    // There is no paused state: a held text says so here.
    if (!ticker_->Ticker().Held()) return S_FALSE;
    return CopyOut(ticker_->Ticker().Paused() ? L"Paused" : L"Paused while pointing", description);
}

STDMETHODIMP TickerAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) return E_POINTER;
    // Done before the check, so that a refused call still hands back VT_EMPTY, which the client
    // can clear without harm.
    VariantInit(role);
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    // A link by the click's rule: one that a click would open.
    SetLong(role, ticker_->Ticker().OpensLink() ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT);
    return S_OK;
}

STDMETHODIMP TickerAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    const TickerState& ticker = ticker_->Ticker();
    // These three hold whatever the ticker does; the rest are added from its present condition. A
    // moving message with a link, in a visible window without the focus, gives 0x102040 + 0x4000
    // (animated) + 0x400000 (linked) = 0x506040.
    long flags = STATE_SYSTEM_MARQUEED | STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE;
    if (!ticker.Held()) flags |= STATE_SYSTEM_ANIMATED;
    if (ticker.OpensLink()) flags |= STATE_SYSTEM_LINKED;
    const HWND window = ticker_->TickerWindow();
    // GetFocus answers null when no window of the calling thread has the focus; without the null
    // test a control that has no window would then count as focused.
    if (window != nullptr && GetFocus() == window) flags |= STATE_SYSTEM_FOCUSED;
    // IsWindowVisible is also false when a parent window is hidden, but a strip merely covered by
    // other windows still counts as visible.
    if (window == nullptr || !IsWindowVisible(window)) flags |= STATE_SYSTEM_INVISIBLE;
    SetLong(state, flags);
    return S_OK;
}

STDMETHODIMP TickerAccessible::get_accHelp(VARIANT child, BSTR* help) {
    if (help == nullptr) return E_POINTER;
    *help = nullptr;
    const HRESULT checked = Check(child);
    // S_FALSE with a null string says that there is no help text, while a failed check is passed
    // on unchanged.
    return checked != S_OK ? checked : S_FALSE;
}

STDMETHODIMP TickerAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    if (file == nullptr || topic == nullptr) return E_POINTER;
    *file = nullptr;
    *topic = 0;
    const HRESULT checked = Check(child);
    return checked != S_OK ? checked : S_FALSE;
}

STDMETHODIMP TickerAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut == nullptr) return E_POINTER;
    *shortcut = nullptr;
    const HRESULT checked = Check(child);
    return checked != S_OK ? checked : S_FALSE;
}

STDMETHODIMP TickerAccessible::get_accFocus(VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    if (ticker_ == nullptr) return CO_E_OBJNOTCONNECTED;
    const HWND window = ticker_->TickerWindow();
    if (window == nullptr || GetFocus() != window) return S_FALSE;
    // The focus is reported as a child id, not as an object, since the strip itself is what holds
    // it.
    SetLong(child, CHILDID_SELF);
    return S_OK;
}

STDMETHODIMP TickerAccessible::get_accSelection(VARIANT* children) {
    if (children == nullptr) return E_POINTER;
    VariantInit(children);
    return ticker_ == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
}

STDMETHODIMP TickerAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    if (!ticker_->Ticker().OpensLink()) return S_FALSE;
    return CopyOut(L"Open", action);
}

STDMETHODIMP TickerAccessible::accSelect(long flags, VARIANT child) {
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    // An exact comparison, not a bit test: SELFLAG_TAKEFOCUS combined with a selection flag is
    // refused, as the strip has nothing to select.
    if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
    return ComBoundary([&] {
        ticker_->TakeFocus();
        return S_OK;
    });
}

STDMETHODIMP TickerAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    const HWND window = ticker_->TickerWindow();
    RECT rect{};
    // GetWindowRect gives screen coordinates, as accLocation needs. The right and bottom edges are
    // exclusive, so a window from 100 to 420 is 320 wide. Without a window the four zeros set
    // above stay.
    if (window == nullptr || !GetWindowRect(window, &rect)) return S_FALSE;
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
}

// Directions strictly between NAVDIR_MIN (0) and NAVDIR_MAX (9), that is 1 to 8, give S_FALSE and
// others E_INVALIDARG; in either case end stays VT_EMPTY.
STDMETHODIMP TickerAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    const HRESULT checked = Check(start);
    if (checked != S_OK) return checked;
    // The strip has no neighbours and no children, in any direction there is.
    return direction > NAVDIR_MIN && direction < NAVDIR_MAX ? S_FALSE : E_INVALIDARG;
}

STDMETHODIMP TickerAccessible::accHitTest(long x, long y, VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    if (ticker_ == nullptr) return CO_E_OBJNOTCONNECTED;
    const HWND window = ticker_->TickerWindow();
    RECT rect{};
    // The point is in screen coordinates like the rectangle. PtInRect leaves out the right and
    // bottom edges: in a window from 100 to 420, x = 419 hits and x = 420 misses.
    if (window == nullptr || !GetWindowRect(window, &rect) || !PtInRect(&rect, POINT{x, y})) return S_FALSE;
    SetLong(child, CHILDID_SELF);
    return S_OK;
}

STDMETHODIMP TickerAccessible::accDoDefaultAction(VARIANT child) {
    if (const HRESULT checked = Check(child); checked != S_OK) return checked;
    // The message may have changed since the client read the default action, so the link is tested
    // again here; a message that opens none has no action to perform.
    if (!ticker_->Ticker().OpensLink()) return DISP_E_MEMBERNOTFOUND;
    return ComBoundary([&] {
        ticker_->OpenCurrentLink();
        return S_OK;
    });
}
