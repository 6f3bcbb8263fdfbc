#include "ticker/TavrinoGadget.h"
#include "kit/Module.h"

TavrinoGadget::TavrinoGadget() : state_(__uuidof(TavrinoGadget), *this) {}

HRESULT TavrinoGadget::Initialize() {
    state_.canvas.Create(Module::Instance());
    // A shared system cursor: never destroyed.
    state_.handCursor = LoadCursorW(nullptr, IDC_HAND);
    // Without its notification window the control could never tick nor take
    // a message: such a control is not made at all.
    if (const HRESULT linked = LinkReader(); FAILED(linked)) return linked;
    state_.ticker.SetMessage(state_.reader->NextMessage());
    TakeNextMessage();
    return S_OK;
}

void TavrinoGadget::FinalRelease() {
    DisconnectAccessible();
    UnlinkReader();
    state_.control.Shutdown();
}

TavrinoGadget::~TavrinoGadget() = default;
