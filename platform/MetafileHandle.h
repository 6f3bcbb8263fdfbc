#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// A finished Windows metafile (CloseMetaFile), which DeleteMetaFile frees.
struct MetafileTraits {
    using Handle = HMETAFILE;
    static HMETAFILE Invalid() { return nullptr; }
    static bool Valid(HMETAFILE metafile) { return metafile != nullptr; }
    static void Close(HMETAFILE metafile) { DeleteMetaFile(metafile); }
};

using MetafileHandle = OwnedHandle<MetafileTraits>;
