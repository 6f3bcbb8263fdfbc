#pragma once

// The about box's text that the host shows: the product, the maker's notice
// and what the gadget does, one line each. Constant for the module's life.
inline constexpr wchar_t AboutText[] =
    L"Tavrino 1.0 Gadget\n"
    L"Copyright (C) 2026 the Tavrino developers\n"
    L"This gadget downloads RSS feeds from any Web sites and then scrolls them as a creeping line.";
