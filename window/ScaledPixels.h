// Which pixel of the picture is on a given pixel of the screen when the
// display is scaled (QT_SCALE_FACTOR, a desktop's scale): Qt paints the
// picture's logical pixels onto device pixels with the rule below, and the
// readout under the pointer follows the same rule.
#pragma once

#include <optional>

// One axis of an image of `length` pixels painted from device coordinate
// `start` (where its first pixel's left or top edge falls, in device
// pixels of the window, counted from its edge) with `scale` device pixels
// to one image pixel.
struct ScaledSpan {
  double start;
  double scale;
  int length;
};

// The image pixel that Qt's raster engine paints on device pixel `device`
// along span, or nothing where it paints none of them. This is the nearest
// pixel taken at the device pixel's centre in Qt's 16.16 fixed point: the
// step is truncated and so lands just short of a boundary that falls
// exactly on a centre (at 1.5, device pixels 0..7 show 0,0,1,2,2,3,4,4).
// It holds for a paint of the whole image, as every redraw of the picture
// is; a paint clipped to a part that starts inside the image starts its
// count afresh there, which moves a boundary only at scales whose steps
// come within 1/100 of a device pixel of one (not at 1.25, 1.5, 1.75, 2 or 3).
// Where the image starts at an odd fraction of a device pixel (8.8 at
// 1.1, 11.2 at 1.4), Qt 6.4 has been seen to put a few boundaries one
// device pixel later than this rule.
std::optional<int> ImagePixelAt(int device, const ScaledSpan& span);
