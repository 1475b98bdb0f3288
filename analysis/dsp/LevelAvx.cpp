// Level 6: compiled with -mavx (no FMA: fused multiply-adds would change the bits).

#include "analysis/dsp/SimdAvx.h"
#include "analysis/dsp/OperationBodies.h"
#include "analysis/dsp/KernelBodies.h"

// Constant-initialised: complete before any static initialiser runs.
constexpr TvlfDispatchTable tvlfAvxTable = tvlfMakeTable<TvlfIsaAvx> (tvlfLevelAVX, fftCreateAVX);
constexpr TvlfLevelKernels tvlfAvxKernels = tvlfMakeKernels<TvlfIsaAvx> (tvlfLevelAVX);
