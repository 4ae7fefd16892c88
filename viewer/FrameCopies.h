// The frame loop is compiled once for each of these instruction sets (on
// x86-64 systems that can pick between them; elsewhere only the portable
// copy exists). RenderFrame uses the best one the processor runs; the tests
// and benchmarks run each one by name.
#pragma once

#include "Frame.h"

namespace viewer {

// kAvx512Narrow uses AVX-512's instructions on 256-bit vectors only.
enum class FrameCopy { kPortable, kAvx2, kAvx512Narrow, kAvx512 };

const char* NameOf(FrameCopy copy);

// Whether this build has the copy and this processor can run it.
bool CanRun(FrameCopy copy);

// The copy RenderFrame uses on this processor, picked once.
FrameCopy BestFrameCopy();

// RenderFrame through the given copy; throws std::invalid_argument for a
// copy that CanRun denies.
void RenderFrameWith(FrameCopy copy, const FrameSource& source, FrameRows& rows);

}  // namespace viewer
