// The identifiers that the type library header declares are defined here, once.
#include <initguid.h>
#include "ticker/TavrinoTypeLibrary.h"

TypeLibrary& TavrinoTypeLibrary() {
    static TypeLibrary library(LIBID_TavrinoLib, 1, 0);
    return library;
}
