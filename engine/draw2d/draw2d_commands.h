// The 2D drawing commands. Colours are 32-bit ARGB words; drawing goes to the surface the engine
// draws to (normally the back buffer) in the ink colour unless a colour is given. No command
// reports an error: pixels outside the surface are skipped and failed device calls draw nothing.
#pragma once

#include <cstdint>

// printX = printY = 0, then the whole target cleared to colour.
void ClearScreen(std::uint32_t colour);
// Ink (drawing and text foreground) and paper (text background) colours.
void SetInk(std::uint32_t foreground, std::uint32_t background);
// One pixel in the ink colour.
void DrawDot(int x, int y);
// One pixel in the given colour.
void DrawColouredDot(int x, int y, std::uint32_t colour);
// The colour of one pixel (16-bit surfaces widened to 8 bits a channel); 0 outside the surface.
std::uint32_t ReadPoint(int x, int y);
// A line in the ink colour, without its last pixel.
void DrawLine(int x1, int y1, int x2, int y2);
// A filled rectangle in the ink colour: columns left to right - 1, rows top to bottom - 1.
void DrawBox(int left, int top, int right, int bottom);
// A filled rectangle shaded between its corner colours (1 bottom left, 2 top left, 3 bottom
// right, 4 top right), blended over the picture by their alpha.
void DrawGradientBox(int left, int top, int right, int bottom, std::uint32_t colour1,
                     std::uint32_t colour2, std::uint32_t colour3, std::uint32_t colour4);
// A circle outline in the ink colour; closes pixel access.
void DrawCircle(int x, int y, int radius);
// An ellipse outline in the ink colour; closes pixel access.
void DrawEllipse(int x, int y, int xRadius, int yRadius);
// Copies the width x height area at (sourceLeft, sourceTop) to (destinationX, destinationY);
// the areas may overlap.
void CopyArea(int sourceLeft, int sourceTop, int width, int height, int destinationX,
              int destinationY);
// 0xFF000000 + (red AND 255) * 65536 + (green AND 255) * 256 + (blue AND 255).
std::uint32_t MakeColour(int red, int green, int blue);
// Bits 16 to 23, 8 to 15 and 0 to 7 of a colour.
int ColourRed(std::uint32_t colour);
int ColourGreen(std::uint32_t colour);
int ColourBlue(std::uint32_t colour);
// Open and close direct access to the pixels of the surface drawn to.
void LockPixels();
void UnlockPixels();
// While pixel access is open: the first byte, the bytes per row and the bytes per pixel.
std::uint8_t* PixelsPointer();
int PixelsPitch();
int PixelBytes();
