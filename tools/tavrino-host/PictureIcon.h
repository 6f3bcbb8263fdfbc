#pragma once
#include "tools/tavrino-host/HostHandles.h"
#include <olectl.h>

// Icons made from a gadget's picture, which the host must copy: the gadget
// lets its picture go as soon as the call that passed it is over.
class PictureIcon {
public:
    PictureIcon() = delete;
    // A square icon of that many pixels, the picture stretched onto it; none
    // for a picture that cannot be drawn.
    static IconHandle Make(IPicture* picture, int size);
    // A copy of the picture as a bitmap of its own size.
    static BitmapHandle Copy(IPicture* picture, SIZE& size);
};
