#include "DisplayConversion.h"

#include "Vectorise.h"

// Every paint of the picture runs this over 65,536 pixels.
VIEWER_VECTORISED(void, ConvertRgb16ToRgb32, (const std::uint16_t* source, std::uint32_t* target, int count),
                  (source, target, count)) {
  for (int i = 0; i < count; ++i) target[i] = Rgb16ToRgb32(source[i]);
}
