// The window as a screen reader meets it: a frame named by the window's
// caption, as Qt's main windows and dialogs are, with the controls straight
// under it and no empty layers to stop at on the way; and the picture,
// whose description tells the pixel under the pointer while it is there.
#pragma once

// Has Qt give the window, the layers of its client area and the picture
// these accessible interfaces; once is enough, more is harmless.
void InstallWindowAccessibility();
