#pragma once
// The input messages that a property page's TranslateAccelerator takes, and
// that a frame offers it: the keyboard's (0x0100 to 0x0108) and the
// mouse's (0x0200 to 0x0209).
inline bool IsKeyboardMessage(unsigned message) { return message >= 0x0100 && message <= 0x0108; }
inline bool IsMouseMessage(unsigned message) { return message >= 0x0200 && message <= 0x0209; }
