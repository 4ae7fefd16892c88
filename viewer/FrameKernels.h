// The frame loop is one plain loop, compiled twice on x86-64 systems that
// can pick between the two (elsewhere only the portable kernel exists): for
// the baseline processor and for AVX2, each vectorised by the compiler.
// RenderFrame uses AVX2 where the processor has it; the tests and the fuzz
// target run each kernel by name, which GCC's target_clones would not allow.
#pragma once

#include "Frame.h"

namespace viewer {

enum class FrameKernel { kPortable, kAvx2 };

const char* NameOf(FrameKernel kernel);

// Whether this build has the kernel and this processor can run it.
bool CanRun(FrameKernel kernel);

// The kernel RenderFrame uses on this processor, picked once.
FrameKernel BestFrameKernel();

// RenderFrame through the given kernel; throws std::invalid_argument for a
// kernel that CanRun denies.
void RenderFrameWith(FrameKernel kernel, const FrameSource& source, FrameRows& rows);

}  // namespace viewer
