#pragma once
#include "feeds/store/SharedText.h"
#include <cstdint>

struct GadgetState;

// The hand-off to the browser: a message's web link goes to the shell's
// "open", under the ticker's rules of which links a click opens; the hand
// cursor shows over exactly those.
class GadgetLinks {
public:
    // Enter, and a screen reader's default action: the current message's link.
    void OpenMessageLink();
    // A click x pixels from the strip's left edge: the link of the message there.
    void OpenLinkAt(int64_t x);
    // WM_SETCURSOR: the hand over a message whose link a click opens; false leaves the arrow.
    bool ShowLinkCursor();

protected:
    ~GadgetLinks() = default;

private:
    static void OpenLink(const SharedText& link);

    virtual GadgetState& Shared() = 0;
};
