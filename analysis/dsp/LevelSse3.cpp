// Level 4: compiled with -msse3.

#include "analysis/dsp/SimdSse.h"
#include "analysis/dsp/OperationBodies.h"
#include "analysis/dsp/KernelBodies.h"

// Constant-initialised: complete before any static initialiser runs.
constexpr TvlfDispatchTable tvlfSse3Table = tvlfMakeTable<TvlfIsaSse<tvlfLevelSSE3>> (tvlfLevelSSE3, fftCreateSSE3);
constexpr TvlfLevelKernels tvlfSse3Kernels = tvlfMakeKernels<TvlfIsaSse<tvlfLevelSSE3>> (tvlfLevelSSE3);
