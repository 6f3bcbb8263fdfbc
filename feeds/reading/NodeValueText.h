#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>

// A node's typed value as text. A feed chooses the type through data-type
// attributes, so a string is read only when the VARIANT holds one; a scalar
// (number, date, boolean) is written out in the invariant locale; anything
// else (byte arrays, objects) counts as empty.
std::u16string NodeValueText(const VARIANT& value);
