// Level 5: compiled with -msse4.2.

#include "analysis/dsp/SimdSse.h"
#include "analysis/dsp/OperationBodies.h"
#include "analysis/dsp/KernelBodies.h"

// Constant-initialised: complete before any static initialiser runs.
constexpr TvlfDispatchTable tvlfSse42Table = tvlfMakeTable<TvlfIsaSse<tvlfLevelSSE42>> (tvlfLevelSSE42, fftCreateSSE4);
constexpr TvlfLevelKernels tvlfSse42Kernels = tvlfMakeKernels<TvlfIsaSse<tvlfLevelSSE42>> (tvlfLevelSSE42);
