// The device's settable state, as a plain table (also the contents of a state block).
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace gfx {

class Texture;

constexpr int kRenderStates = static_cast<int>(RenderState::Count);
constexpr int kSamplerStates = static_cast<int>(SamplerState::Count);
constexpr int kStageStates = static_cast<int>(TextureStageState::Count);

struct DeviceState {
  std::uint32_t render[kRenderStates] = {};
  std::uint32_t sampler[kMaxTextureStages][kSamplerStates] = {};
  std::uint32_t stage[kMaxTextureStages][kStageStates] = {};
  Texture* texture[kMaxTextureStages] = {};  // the holder keeps a reference on each
  VertexFormat vertexFormat = VertexFormat::None;
};

// Which entries of a DeviceState a state block recorded.
struct StateMask {
  bool render[kRenderStates] = {};
  bool sampler[kMaxTextureStages][kSamplerStates] = {};
  bool stage[kMaxTextureStages][kStageStates] = {};
  bool texture[kMaxTextureStages] = {};
  bool vertexFormat = false;
};

}  // namespace gfx
