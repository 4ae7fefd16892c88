// The frame target's yardstick: the word-by-word model and the comparison.
#pragma once

#include "Frame.h"

// Draws source into a frame with guards, and aborts, saying where, unless
// every pixel matches the model and the guards are intact.
void CheckFrame(const viewer::FrameSource& source);
