// The decoders' memory hooks for their unit tests: the host heap, counted, with a countdown
// that makes the n-th allocation fail.
#pragma once

namespace zozi_test {
extern int g_Live;       // blocks taken and not yet released
extern int g_FailAfter;  // allocations left before one fails; negative: none fails
}  // namespace zozi_test
