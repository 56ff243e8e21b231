#pragma once
// The floor the overlay's frame figures are read against, measured in the
// same run: a plain copy of one full 1280 x 720 canvas, and the rotating copy
// of one into a portrait layer buffer (on the processor here, where the
// console's G2D engine does it). Needs the overlay's layers set up
// (orvani_osd_init_layers) inside the sandbox.
struct FrameFloor {
    double copyMs;   // median memcpy of a canvas
    double rotateMs; // median rotation of a canvas into a layer buffer
};

FrameFloor measureFrameFloor(int frames);
void printFrameFloor(const FrameFloor &floor);
