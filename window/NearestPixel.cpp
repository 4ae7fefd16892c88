#include "NearestPixel.h"

#include "Vectorise.h"

// Every paint of the picture on a scaled display runs these over each of
// its rows.
VIEWER_VECTORISED(void, Spread, (const std::uint32_t* from, std::uint32_t* to, const int* columns, int count),
                  (from, to, columns, count)) {
  for (int x = 0; x < count; ++x) to[x] = from[columns[x]];
}

VIEWER_VECTORISED(void, SpreadTwice, (const std::uint32_t* from, std::uint32_t* to, int count), (from, to, count)) {
  for (int x = 0; x < count; ++x) {
    to[2 * x] = from[x];
    to[2 * x + 1] = from[x];
  }
}
