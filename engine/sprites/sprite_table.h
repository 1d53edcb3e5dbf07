// The sprite module's state: the numbered table in creation order, the backdrop mode, the
// trigonometry tables and the services borrowed from the core, the display and the images.
// Internal to the module (and its tests).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/numbered_table.h"
#include "engine/sprites/sprite_record.h"

struct CoreData;
struct EntryTable;

struct SpriteModule {
  EntryTable* entries = nullptr;  // set by SpritesFillSlots
  CoreData* core = nullptr;
  gfx::Device* device = nullptr;

  NumberedTable<SpriteRecord> table;  // creation order: drawing and searches walk it so

  std::int32_t backdropMode = 0;  // 0 nothing, 1 save and restore, 2 clear
  bool autoBackdrop = true;       // the first creation switches to mode 2
  std::int32_t maxPriority = 0;
  std::int32_t filter = 0;  // 0 point sampling, else linear

  float cosTable[360] = {};
  float sinTable[360] = {};
};

SpriteModule& TheSpriteState();

// Back to the state at program start, the services kept.
void ResetSpriteModule();

// What 501 means where sprites record it, for the trace.
inline constexpr const char* kImageNotLoaded = "image number out of range or image not loaded";
inline constexpr const char* kFrameOutOfRange = "frame number out of range";

// Index of the record with this id, or -1.
int FindSpriteIndex(std::int32_t id);
SpriteRecord* FindSprite(std::int32_t id);

// The image module's services; an empty slot behaves like a missing image.
std::int32_t SpriteImageExists(std::int32_t image);
gfx::Texture* SpriteImageTexture(std::int32_t image);
std::int32_t SpriteImageWidth(std::int32_t image);
std::int32_t SpriteImageHeight(std::int32_t image);
float SpriteImageUMax(std::int32_t image);
float SpriteImageVMax(std::int32_t image);
gfx::Device* SpriteCurrentDevice();

// Geometry (sprite_geometry.cpp).
void FillTrigTables(SpriteModule& m);
// Cosine and sine of an angle in degrees: table entries for whole degrees 0..359, computed
// otherwise; a non-finite angle gives (1, 0) so the quad stays finite.
void AngleCosSin(float angle, float& c, float& s);
// The quad with its hot spot at (x, y); positions are truncated to whole pixels first.
void ComputeQuadAt(SpriteRecord& r, float x, float y);
inline void ComputeQuad(SpriteRecord& r) { ComputeQuadAt(r, r.x, r.y); }
void ComputeTextureCoords(SpriteRecord& r);
void SetDiffuse(SpriteRecord& r);
// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
std::int32_t TruncToInt(float value);
