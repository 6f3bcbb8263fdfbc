#pragma once
#include "kit/ComPtr.h"
#include <objidl.h>
#include <vector>

// A host's stream in memory: one that holds the given bytes, positioned at
// their start, and the bytes a stream holds.
ComPtr<IStream> StreamOf(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> BytesOf(IStream* stream);
