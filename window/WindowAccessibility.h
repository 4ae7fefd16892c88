// The window as a screen reader meets it: Qt's own tree of its controls,
// with the window a frame named by its caption, as Qt's main windows and
// dialogs are, and the picture a graphic, whose description the readout
// keeps (PictureReadout.h).
#pragma once

// Has Qt give the window and its picture these roles; once is enough, more
// is harmless.
void InstallWindowAccessibility();
