#pragma once
#include "kit/ComPtr.h"
#include <windows.h>
#include <msxml.h>

// A new MSXML 3 DOMDocument set up for feeds: validating, synchronous, and
// resolving nothing a feed names. Null when the object cannot be created (no
// COM on this thread, no MSXML).
ComPtr<IXMLDOMDocument> CreateFeedDocument();

// Refuses documents whose elements nest deeper than that (MSXML's MaxElementDepth).
void LimitElementDepth(IXMLDOMDocument* document, long depth);
