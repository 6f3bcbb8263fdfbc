#include "ticker/GadgetState.h"

int64_t GadgetState::PointerX(int clientX) const {
    // A windowless strip stands at its position in the site's window.
    return control.Window() != nullptr ? clientX : int64_t(clientX) - control.Position().left;
}
