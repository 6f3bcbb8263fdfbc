#pragma once
#include <string>

// Removes every script and style element of an HTML text, its content with
// it: what a page runs or how it looks is never text to read. A start tag is
// "<script" or "<style" in any case, followed by white space, "/" or ">";
// the element ends after the next end tag of the same name ("</script", in
// any case, up to its ">"), or with the text when none follows, as a
// browser's parser ends it. Linear in the text.
void DropScriptAndStyle(std::u16string& html);
