/*
 * Hosts one control as an OLE container does and lets a test drive and watch it. The constructor
 * makes the window, frame and site; Site connects the control and, unless the mode is NotInPlace,
 * activates it; Unsite takes it down again. Painting, capture and messages go to the control's own
 * window if it has one, otherwise through the container's window and the control's interfaces.
 * Calls to the frame and the site end up in one list, kept by the site.
 */
#include "tests/support/TestContainer.h"
#include "platform/WindowDc.h"
#include "tests/support/ContainerFrame.h"
#include "tests/support/ContainerSite.h"
#include "tests/support/MessagePump.h"

namespace {

constexpr wchar_t ClassName[] = L"TavrinoTestContainer";

// IViewObject::Draw takes its bounds as a RECTL.
RECTL Bounds(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

TestContainer::TestContainer(Mode mode, RECT position, ContainerOptions options)
    : mode_(mode), position_(position), options_(options) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    RegisterClassW(&windowClass);
    // The window reaches 20 pixels past the control's right and bottom edges. WS_CLIPCHILDREN
    // keeps its own drawing off a control's child window.
    window_ = CreateWindowExW(0, ClassName, L"Test container", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              position.right + 20, position.bottom + 20, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    ContainerFrame::CreateInstance(nullptr, IID_IOleInPlaceFrame, frame_.PutVoid());
    ContainerSite::CreateInstance(nullptr, IID_IOleClientSite, site_.PutVoid());
    if (frame_) frame_->window = window_;
    if (site_) {
        site_->window = window_;
        site_->position = position_;
        site_->inPlace = mode != Mode::NotInPlace;
        site_->windowless = mode == Mode::Windowless;
        site_->refuseInvalidate = options.refuseInvalidate;
        site_->frame = frame_;
        // The recorder holds the site by plain pointer and adds no reference, so the destructor
        // has to clear it before the site may go.
        ContainerSite* site = site_.Get();
        if (frame_) frame_->record = [site](const std::string& call) { site->Record(call); };
    }
}

TestContainer::~TestContainer() {
    // The control goes first, while the site, frame and window it may call back into still exist.
    Unsite();
    if (frame_) frame_->record = nullptr;
    if (site_) site_->frame.Reset();
    if (window_ != nullptr) DestroyWindow(window_);
}

HRESULT TestContainer::Site(IUnknown* control) {
    if (control == nullptr || !site_ || window_ == nullptr) return E_UNEXPECTED;
    // IOleObject and IViewObject are required; the two in-place interfaces below are optional, and
    // their results are not checked. After a later failure the pointers already obtained stay, and
    // Unsite releases them.
    HRESULT result = control->QueryInterface(IID_IOleObject, object_.PutVoid());
    if (FAILED(result)) return result;
    result = control->QueryInterface(IID_IViewObject, view_.PutVoid());
    if (FAILED(result)) return result;
    control->QueryInterface(IID_IOleInPlaceObject, inPlace_.PutVoid());
    control->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless_.PutVoid());
    if (options_.quickActivate) {
        ComPtr<IQuickActivate> quick;
        result = control->QueryInterface(IID_IQuickActivate, quick.PutVoid());
        if (FAILED(result)) return result;
        // One call hands over the site and the sink, in place of SetClientSite and SetAdvise, and
        // brings back the status bits that are recorded below.
        QACONTAINER container{};
        container.cbSize = sizeof(container);
        container.pClientSite = site_.Get();
        container.pAdviseSink = mode_ == Mode::NotInPlace ? static_cast<IAdviseSinkEx*>(site_.Get()) : nullptr;
        QACONTROL answer{};
        answer.cbSize = sizeof(answer);
        result = quick->QuickActivate(&container, &answer);
        if (FAILED(result)) return result;
        site_->Record("QuickActivate misc " + std::to_string(answer.dwMiscStatus) + " view " +
                      std::to_string(answer.dwViewStatus));
    } else {
        result = object_->SetClientSite(site_.Get());
        if (FAILED(result)) return result;
        // The view sink is for a control that the container draws; an active one repaints through
        // its window or its windowless site.
        if (mode_ == Mode::NotInPlace) {
            result = view_->SetAdvise(DVASPECT_CONTENT, 0, static_cast<IAdviseSinkEx*>(site_.Get()));
            if (FAILED(result)) return result;
        }
    }
    if (mode_ == Mode::NotInPlace) return S_OK;
    // Activation calls back into the site, so the site's fields must be set and the client site
    // connected by now.
    return object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, window_, &position_);
}

void TestContainer::Unsite() {
    // Makes a second call harmless, such as the destructor's after a test has already called
    // Unsite.
    if (!object_) return;
    // The in-place state ends before Close, and the client site is taken away after both, because
    // each may still notify it.
    if (inPlace_) inPlace_->InPlaceDeactivate();
    object_->Close(OLECLOSE_NOSAVE);
    if (view_) view_->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    object_->SetClientSite(nullptr);
    windowless_.Reset();
    inPlace_.Reset();
    view_.Reset();
    object_.Reset();
}

HWND TestContainer::ControlWindow() const {
    HWND control = nullptr;
    // Asked anew each time, since the window can come and go with activation. A windowless control
    // fails the call, which sends the callers down their other path.
    if (inPlace_ && SUCCEEDED(inPlace_->GetWindow(&control))) return control;
    return nullptr;
}

void TestContainer::Paint() {
    if (HWND control = ControlWindow()) {
        // RDW_UPDATENOW has the control paint before this returns, so a capture can follow at
        // once.
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    if (!view_) return;
    const WindowDc dc(window_);
    const RECTL bounds = Bounds(position_);
    // Draws at once, without waiting for a WM_PAINT; -1 means the whole object.
    view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds, nullptr, nullptr, 0);
}

bool TestContainer::PumpUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    return PumpMessagesUntil(condition, milliseconds);
}

PixelCapture TestContainer::Capture() const {
    // A window is read from its client origin, a windowless control from its position within the
    // container.
    if (HWND control = ControlWindow()) return PixelCapture::OfWindow(control);
    const WindowDc dc(window_);
    return PixelCapture(dc.Get(), position_.left, position_.top, position_.right - position_.left,
                        position_.bottom - position_.top);
}

LRESULT TestContainer::Send(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (HWND control = ControlWindow()) {
        if (handled != nullptr) *handled = true;
        return SendMessageW(control, message, wParam, lParam);
    }
    LRESULT result = 0;
    // A windowless control answers S_OK for a message it handled and S_FALSE for one it did not.
    // SendMessageW gives no such sign, so the path above reports true.
    const HRESULT answer = windowless_ ? windowless_->OnWindowMessage(message, wParam, lParam, &result) : E_NOINTERFACE;
    if (handled != nullptr) *handled = answer == S_OK;
    return result;
}

const std::vector<std::string>& TestContainer::Calls() const {
    // Static, so that the returned reference stays valid when there is no site.
    static const std::vector<std::string> none;
    return site_ ? site_->calls : none;
}

void TestContainer::ClearCalls() {
    if (site_) site_->calls.clear();
}

int TestContainer::Count(const std::string& prefix) const {
    int count = 0;
    // Searching backwards from position 0 can match just the start of the line: "QuickActivate"
    // counts "QuickActivate misc 0 view 0". An empty prefix counts every line.
    for (const std::string& call : Calls()) count += call.rfind(prefix, 0) == 0;
    return count;
}

LRESULT CALLBACK TestContainer::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestContainer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PAINT && self != nullptr) {
        self->OnPaint();
        return 0;
    }
    if (message == WM_CONTEXTMENU && self != nullptr) {
        // The position is two signed 16-bit halves. The cast through short keeps negative values:
        // 0xFFFF becomes -1, which both halves hold when the menu is asked for by keyboard.
        self->menuRequests_.push_back(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TestContainer::OnPaint() {
    PAINTSTRUCT paint;
    // BeginPaint validates the update region even if nothing is drawn; without it Windows would
    // keep sending WM_PAINT.
    HDC dc = BeginPaint(window_, &paint);
    // The container draws a control that has no window of its own.
    if (dc != nullptr && view_ && ControlWindow() == nullptr) {
        const RECTL bounds = Bounds(position_);
        view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    }
    EndPaint(window_, &paint);
}
