// A hot loop is compiled twice on x86-64, for the baseline processor and
// for AVX2, each vectorised by the compiler, and the one that fits the
// processor is picked as the program loads (an ELF indirect function), so
// one build runs everywhere at full speed. Other object formats (Windows,
// with any compiler) build the baseline alone.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define VIEWER_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VIEWER_CLONES
#define VIEWER_CLONES
#endif
