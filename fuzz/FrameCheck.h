// The frame target's yardstick: the word-by-word model and the comparison.
#pragma once

#include "FrameKernels.h"

// Draws source through kernel into a frame with guards, and aborts, saying
// where, unless every pixel matches the model and the guards are intact.
void CheckFrame(viewer::FrameKernel kernel, const viewer::FrameSource& source);
