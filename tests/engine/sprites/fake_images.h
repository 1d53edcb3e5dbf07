// A tiny stand-in for the image module: numbered images with a size, texture limits and a
// texture pointer, filled into the entry table's image slots.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/sprites/sprites_module.h"

struct FakeImage {
  std::int32_t width = 0, height = 0;
  float uMax = 1.0f, vMax = 1.0f;
  gfx::Texture* texture = nullptr;
};

struct FakeImages {
  std::map<std::int32_t, FakeImage> images;
  // File name -> image loaded from it in exact mode.
  std::map<std::string, FakeImage> files;
  int loads = 0, deletes = 0;
};

FakeImages& Fake();

// A fake texture handle for tests that never draw.
inline gfx::Texture* FakeTexture(std::uintptr_t n) { return reinterpret_cast<gfx::Texture*>(n * 64); }

// Fresh sprite module over fresh fake images: constructed, core data passed, errors recorded
// in `error`.
struct SpriteEngine {
  EntryTable table{};
  CoreData core{};
  std::int32_t error = 0;

  SpriteEngine();
  ~SpriteEngine();
  // Adds image `id` of w x h with a fake texture.
  void AddImage(std::int32_t id, std::int32_t w, std::int32_t h, float u = 1.0f, float v = 1.0f);
  // Takes and clears the recorded error.
  std::int32_t TakeError() {
    const std::int32_t e = error;
    error = 0;
    return e;
  }
};
