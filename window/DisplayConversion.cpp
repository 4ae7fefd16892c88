#include "DisplayConversion.h"

// Every paint of the picture runs this over 65,536 pixels; on x86-64 an
// AVX2 copy is picked at load time.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
__attribute__((target_clones("avx2", "default")))
#endif
#endif
void ConvertRgb16ToRgb32(const std::uint16_t* source, std::uint32_t* target, int count) {
  for (int i = 0; i < count; ++i) target[i] = Rgb16ToRgb32(source[i]);
}
