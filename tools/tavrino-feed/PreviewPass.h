#pragma once
// tavrino-feed [--passes N] URL|FILE ...: N passes (one unless given) of one
// reader over the sources, back to back; the last pass's messages, one line a
// message. A second pass shows what a publisher's server answers a reader
// that asks again (validators, a request to wait).
int RunPreviewPass(int argc, wchar_t** argv);
