// Hot loops are compiled more than once on x86-64: a portable kernel for the
// baseline processor and kernels for wider vector units, and the one that
// fits the processor is picked when the program runs, so one build runs
// everywhere at full speed.
#pragma once

// The picks are made through ELF indirect functions or, for the frame, by
// asking the processor once; other object formats (Windows, with any
// compiler) build the portable kernel alone.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
// A loop compiled for AVX2 and for the baseline, picked when the program loads.
#define VIEWER_CLONES __attribute__((target_clones("avx2", "default")))
// A function compiled for the named instruction set alone; the caller makes
// sure the processor has it.
#define VIEWER_TARGET(isa) __attribute__((target(isa)))
// Code shared by the kernels is inlined into each, so that it is compiled
// for each kernel's instruction set.
#define VIEWER_INLINE_IN_KERNELS inline __attribute__((always_inline))
#define VIEWER_X86_KERNELS 1
#endif
#endif
#ifndef VIEWER_CLONES
#define VIEWER_CLONES
#endif
#ifndef VIEWER_X86_KERNELS
#define VIEWER_INLINE_IN_KERNELS inline
#define VIEWER_X86_KERNELS 0
#endif
