// The frame target's yardstick: the word-by-word model and the comparison.
#pragma once

#include "FrameCopies.h"

// Draws source through copy into a frame with guards, and aborts, saying
// where, unless every pixel matches the model and the guards are intact.
void CheckFrame(viewer::FrameCopy copy, const viewer::FrameSource& source);
