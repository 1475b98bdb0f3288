// Level 3: compiled with -msse2 (see CMakeLists.txt).

#include "analysis/dsp/SimdSse.h"
#include "analysis/dsp/OperationBodies.h"
#include "analysis/dsp/KernelBodies.h"

// Constant-initialised: complete before any static initialiser runs.
constexpr TvlfDispatchTable tvlfSse2Table = tvlfMakeTable<TvlfIsaSse<tvlfLevelSSE2>> (tvlfLevelSSE2, fftCreateSSE2);
constexpr TvlfLevelKernels tvlfSse2Kernels = tvlfMakeKernels<TvlfIsaSse<tvlfLevelSSE2>> (tvlfLevelSSE2);
