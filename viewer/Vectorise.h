// Marks a hot loop to be compiled twice on x86-64, once for AVX2 and once
// for the portable baseline; the copy that fits the processor is picked
// when the program loads, so one build runs everywhere at full speed.
#pragma once

// The pick is made through an ELF indirect function, so other object
// formats (Windows, with any compiler) get the portable copy alone.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define VIEWER_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VIEWER_CLONES
#define VIEWER_CLONES
#endif
