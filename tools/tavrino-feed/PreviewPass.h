#pragma once
// tavrino-feed [--passes N] [--shows description|headline|both]
// [--source-and-age] [--newest-first] [--run-per-feed N] [--max-age-days D]
// URL|FILE ...: N passes (one unless given) of one reader over the sources,
// back to back; the last pass's messages as the strip would take them, in
// order and read as the options say (ages in UTC), one line a message on
// standard output, and one line a source with its outcome on standard error. A second pass shows what a publisher's server answers a
// reader that asks again (validators, a request to wait). Exit status 0 when
// any source gave a message in the last pass, 1 when none did, 2 for a wrong
// call.
int RunPreviewPass(int argc, wchar_t** argv);
