#pragma once
// What the processor offers beyond the build's baseline, asked of the system. Windows builds only;
// the header stays free of <windows.h> so that pure logic may ask behind an architecture test.

// SSE2 (on x86_64 always; on i686 it depends on the processor).
bool ProcessorHasSse2();
