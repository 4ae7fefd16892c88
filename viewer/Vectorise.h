// A hot loop is compiled twice on x86-64, for the baseline processor and
// for AVX2, each vectorised by the compiler, and its first call picks the
// one that fits the processor, so one build runs everywhere at full speed:
//
//   VIEWER_VECTORISED(void, Fill, (int* to, int count), (to, count)) { ... }
//
// defines Fill(int* to, int count) with that body. The processor's features
// are those the C library found as the program loaded (CPU_FEATURE_ACTIVE).
// GCC's own clones (target_clones) have libgcc ask the processor again at
// every start, some twenty CPUID instructions, which a virtual machine traps
// one by one: 0.07 ms of each start in a KVM guest. Elsewhere (Windows, any
// compiler) the baseline is built alone.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
// glibc's header names its truth type _Bool, which C++ knows only in GCC.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define VIEWER_VECTORISED(result, name, parameters, arguments)                      \
  [[gnu::always_inline]] static inline result name##Loop parameters;                \
  [[gnu::target("avx2")]] static result name##Avx2 parameters {                     \
    return name##Loop arguments;                                                    \
  }                                                                                 \
  static result name##Baseline parameters { return name##Loop arguments; }          \
  result name parameters {                                                          \
    static const auto chosen = CPU_FEATURE_ACTIVE(AVX2) ? name##Avx2 : name##Baseline; \
    return chosen arguments;                                                        \
  }                                                                                 \
  [[gnu::always_inline]] static inline result name##Loop parameters
#endif
#endif
#ifndef VIEWER_VECTORISED
#define VIEWER_VECTORISED(result, name, parameters, arguments) result name parameters
#endif
