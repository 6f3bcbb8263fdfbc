#pragma once
#include "kit/Implements.h"
#include "resources/TavrinoLib.h"

// The options page: creatable and aggregatable; its page protocol comes with its editor.
class TavrinoGadgetPropPage final : public implements<TavrinoGadgetPropPage, IUnknown> {
public:
    TavrinoGadgetPropPage() = default;
    ~TavrinoGadgetPropPage() = default;
};
