// Level 0: the plain bodies, compiled for any x86-64.

#include "analysis/dsp/SimdPlain.h"
#include "analysis/dsp/OperationBodies.h"
#include "analysis/dsp/KernelBodies.h"

// Constant-initialised: complete before any static initialiser runs.
constexpr TvlfDispatchTable tvlfPlainTable = tvlfMakeTable<TvlfIsaPlain> (tvlfLevelGeneric, fftCreateGen);
constexpr TvlfLevelKernels tvlfPlainKernels = tvlfMakeKernels<TvlfIsaPlain> (tvlfLevelGeneric);
