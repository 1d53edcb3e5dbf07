// The sprite library alone on a 640x480 software device with one square image, number 1: the
// engine side of the sprite benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/sprites/sprites_module.h"
#include "platform/gfx/device.h"

// The image library's answers for image 1 (plain function slots, so the state is global).
inline gfx::Device* g_device = nullptr;
inline gfx::Texture* g_texture = nullptr;
inline int g_textureSize = 0;

struct SpriteBenchEngine {
  gfx::GraphicsSystem* system = nullptr;
  EntryTable table{};
  CoreData core{};
  std::int32_t error = 0;

  // pixels: side x side ARGB words; createFlags: the device's creation flags.
  SpriteBenchEngine(const std::vector<std::uint32_t>& pixels, int side, std::uint32_t createFlags) {
    system = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    gfx::PresentParameters pp;
    pp.backBufferWidth = 640;
    pp.backBufferHeight = 480;
    pp.backBufferFormat = gfx::Format::X8R8G8B8;
    system->createDevice(0, nullptr, createFlags, pp, &g_device);
    g_device->createTexture(side, side, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed,
                            &g_texture);
    gfx::LockedRect lr;
    g_texture->lockRect(0, lr, nullptr);
    for (int y = 0; y < side; ++y)
      std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch, &pixels[y * side],
                  side * 4u);
    g_texture->unlockRect(0);
    g_textureSize = side;

    table.display.GetDisplayDevice = [] { return g_device; };
    table.image.Exist = [](std::int32_t id) -> std::int32_t { return id == 1; };
    table.image.Texture = [](std::int32_t id) { return id == 1 ? g_texture : nullptr; };
    table.image.Width = [](std::int32_t id) { return id == 1 ? g_textureSize : -1; };
    table.image.Height = table.image.Width;
    table.image.UMax = [](std::int32_t) { return 1.0f; };
    table.image.VMax = table.image.UMax;
    SpritesFillSlots(table);
    ModuleSlots& m = table.modules[kModuleSprites];
    m.Constructor(nullptr);
    m.PassCoreData(&core);
    m.SetErrorHandler(&error);
  }
  ~SpriteBenchEngine() {
    table.modules[kModuleSprites].Destructor();
    SetCoreErrorHolder(nullptr);
    g_texture->release();
    g_device->release();
    system->release();
  }
  SpriteBenchEngine(const SpriteBenchEngine&) = delete;
  SpriteBenchEngine& operator=(const SpriteBenchEngine&) = delete;
};
