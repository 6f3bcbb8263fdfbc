#pragma once
#include "kit/TypeLibrary.h"
#include "resources/TavrinoLib.h"

// TavrinoLib 1.0 as registered: the dispatch and class information of the control.
TypeLibrary& TavrinoTypeLibrary();
