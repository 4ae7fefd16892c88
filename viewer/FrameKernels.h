// The frame loop is compiled into one kernel for each of these instruction
// sets (on x86-64 systems that can pick between them; elsewhere only the
// portable kernel exists). RenderFrame uses the best one the processor runs;
// the tests and the fuzz target run each one by name.
#pragma once

#include "Frame.h"

#include <optional>

namespace viewer {

// kAvx512Narrow uses AVX-512's instructions on 256-bit vectors only.
enum class FrameKernel { kPortable, kAvx2, kAvx512Narrow, kAvx512, kPlainAvx2, kPlainAvx512 };

const char* NameOf(FrameKernel kernel);

// Whether this build has the kernel and this processor can run it.
bool CanRun(FrameKernel kernel);

// The kernel RenderFrame uses on this processor, picked once.
FrameKernel BestFrameKernel();

// RenderFrame through the given kernel; throws std::invalid_argument for a
// kernel that CanRun denies.
void RenderFrameWith(FrameKernel kernel, const FrameSource& source, FrameRows& rows);

// For the benchmarks that weigh the kernels against each other in one run:
// RenderFrame uses kernel from now on, or its own pick again for none.
void UseFrameKernelForBench(std::optional<FrameKernel> kernel);

}  // namespace viewer
