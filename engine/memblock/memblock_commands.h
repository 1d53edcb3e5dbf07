// Memory blocks: numbered blocks of raw bytes (1 to 257) with typed little-endian access at any
// position, copies, and conversions to and from images, sounds, the screen and arrays.
// Misuse records a runtime error code and queries answer 0: 5101 block number out of range,
// 5102 block exists, 5103 no such block, 5104 out of memory, 5105 position (or count) outside
// the block, 5106 size below 1.
#pragma once

#include <cstddef>
#include <cstdint>

void MakeMemblock(int memblock, int bytes);  // zero-filled
void DeleteMemblock(int memblock);
int MemblockExist(int memblock);
std::uint8_t* GetMemblockPtr(int memblock);
int GetMemblockSize(int memblock);
// Blocks 1 to 255 only. Overlapping ranges of one block copy as if through a buffer.
void CopyMemblock(int from, int to, int fromPosition, int toPosition, int bytes);

// Writes keep the low 8 or 16 bits of the value; reads of bytes and words give 0..255 and
// 0..65535.
void WriteMemblockByte(int memblock, int position, int value);
int MemblockByte(int memblock, int position);
void WriteMemblockWord(int memblock, int position, int value);
int MemblockWord(int memblock, int position);
void WriteMemblockDword(int memblock, int position, int value);
int MemblockDword(int memblock, int position);
void WriteMemblockFloat(int memblock, int position, float value);
float MemblockFloat(int memblock, int position);

// Conversions. A picture block is width, height, depth (12 bytes) and the rows; a sound block
// the seven wave-format fields (28 bytes) and the samples.
// Bitmap 0 is the screen (its back buffer); other bitmaps are not built in: 1001 out of
// 0..21999999, else 1002; 1003 when a block does not hold a picture the screen can take.
void MakeMemblockFromBitmap(int memblock, int bitmap);
void MakeBitmapFromMemblock(int bitmap, int memblock);
// 501 image out of range, 502 no image, 506 when the block does not hold a picture the image
// library can take (depth 16 or 32).
void MakeMemblockFromImage(int memblock, int imageId);
void MakeImageFromMemblock(int imageId, int memblock);
// 3001 sound out of 1..21999999, 3004 no sound, 3002 when the block does not hold a sound the
// sound library can take.
void MakeMemblockFromSound(int memblock, int soundId);
void MakeSoundFromMemblock(int soundId, int memblock);
// Meshes are not built in: 7001 out of 1..21999999, 7003 no mesh data, 116 making one.
void MakeMemblockFromMesh(int memblock, int mesh);
void MakeMeshFromMemblock(int mesh, int memblock);
// An array is its elements in memory: a pointer, the size of one element and their count
// (a std::vector gives data(), sizeof(T), size()). 109 null pointer, 53 element size 0.
// Into a block: 5106 when there are no bytes or more than a block can hold. Out of a block:
// as many bytes as both hold; nothing when the block does not exist.
void MakeMemblockFromArray(int memblock, const void* elements, std::size_t elementSize,
                           std::size_t elementCount);
void MakeArrayFromMemblock(void* elements, std::size_t elementSize, std::size_t elementCount,
                           int memblock);
