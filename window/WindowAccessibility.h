// The window as a screen reader meets it: a frame named by the window's
// caption, as Qt's main windows and dialogs are, with the controls straight
// under it and no empty layers to stop at on the way.
#pragma once

// Has Qt give every TForm and the layers of its client area these
// accessible interfaces; once is enough, more is harmless.
void InstallWindowAccessibility();
