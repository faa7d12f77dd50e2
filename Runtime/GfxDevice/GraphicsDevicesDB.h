#pragma once
// An estimate of how fast a graphics chip fills pixels, from a built-in table keyed by its PCI vendor
// and device IDs (as GraphicsCaps reports them). Larger is faster; -1 means unknown, which is also the
// answer for cards without PCI IDs such as a software rasteriser.

// The fill rate of the first matching row, or -1.
int GetGraphicsPixelFillrate(int vendorID, int deviceID);
