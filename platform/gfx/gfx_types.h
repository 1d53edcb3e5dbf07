// Value types of the software graphics device: results, pixel formats, states and the small
// records passed to and from the device. See device.h for the objects that use them.
#pragma once

#include <cstdint>
#include <string>

namespace gfx {

// Every call that can fail returns one of these. Ok is the only success.
enum class Result : std::int32_t {
  Ok = 0,
  InvalidCall,       // bad argument, wrong state, unsupported format or size
  NotAvailable,      // the device cannot do this (format, resource kind)
  OutOfVideoMemory,  // allocation failed
  DeviceLost,        // present on a lost device; testCooperativeLevel while it cannot be reset
  DeviceNotReset,    // testCooperativeLevel: lost, and reset() may be called now
};

// Pixel formats, numbered with the customary codes so that tables of format numbers can be
// passed through unchanged. Textures and surfaces can be made in the "colour" formats marked
// below; the others are known only to formatBits() and the format checks (which refuse them).
enum class Format : std::uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,  // colour
  X8R8G8B8 = 22,  // colour
  R5G6B5 = 23,    // colour
  X1R5G5B5 = 24,  // colour
  A1R5G5B5 = 25,  // colour
  A4R4G4B4 = 26,  // colour
  R3G3B2 = 27,
  A8 = 28,  // colour (alpha only; reads as white with that alpha)
  A8R3G3B2 = 29,
  X4R4G4B4 = 30,  // colour
  A2B10G10R10 = 31,
  G16R16 = 34,
  A2R10G10B10 = 35,
  A8P8 = 40,
  P8 = 41,
  L8 = 50,    // colour (grey, opaque)
  A8L8 = 51,  // colour
  A4L4 = 52,
  D16Lockable = 70,  // depth formats: depth-stencil surfaces only
  D32 = 71,
  D15S1 = 73,
  D24S8 = 75,
  D24X8 = 77,
  D24X4S4 = 79,
  D16 = 80,
};

// Bits per pixel of a format code (0 for unknown codes and the depth formats).
int formatBits(Format f);
// True for the colour formats above (textures, plain surfaces, render targets).
bool isColourFormat(Format f);
// True for the formats a back buffer or render target can have (32- and 16-bit RGB).
bool isRenderTargetFormat(Format f);
// True for the depth-stencil formats above.
bool isDepthFormat(Format f);
// Bytes per pixel of a colour format (1, 2 or 4), 0 otherwise.
int formatBytes(Format f);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

struct Point {
  int x = 0, y = 0;
};

struct DisplayMode {
  int width = 0, height = 0;
  int refreshRate = 0;  // Hz, 0 = unknown/default
  Format format = Format::Unknown;
};

struct AdapterIdentifier {
  std::string driver;
  std::string description;  // the adapter's name
  std::uint32_t vendorId = 0, deviceId = 0;
};

// What the device can do. The software device has no power-of-two or square restriction.
struct DeviceCaps {
  int maxTextureWidth = 0, maxTextureHeight = 0;
  bool texturePow2 = false;         // textures must have power-of-two sides
  bool textureSquareOnly = false;   // textures must be square
  bool hardwareVertexProcessing = false;
  int maxPrimitiveCount = 0;  // per draw call
  int maxTextureStages = 0;   // texture stages / samplers
  int maxStreamStride = 0;
};

enum class SwapEffect : std::uint8_t { Discard, Flip, Copy };
enum class PresentInterval : std::uint8_t { Default, One, Immediate };

namespace presentflag {
enum : std::uint32_t { LockableBackBuffer = 1, DiscardDepthStencil = 2 };
}

// Device creation behaviour flags (recorded; the software device processes all vertices itself).
namespace create {
enum : std::uint32_t {
  Multithreaded = 0x4,
  SoftwareVertexProcessing = 0x20,
  HardwareVertexProcessing = 0x40,
};
}

struct PresentParameters {
  int backBufferWidth = 0;   // 0 in windowed mode: the window's client width
  int backBufferHeight = 0;  // 0 in windowed mode: the window's client height
  Format backBufferFormat = Format::Unknown;  // Unknown in windowed mode: the desktop format
  int backBufferCount = 1;
  int multiSampleCount = 0;  // recorded only
  int multiSampleQuality = 0;
  SwapEffect swapEffect = SwapEffect::Copy;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  Format autoDepthStencilFormat = Format::Unknown;
  std::uint32_t flags = 0;  // presentflag::
  int fullScreenRefreshRate = 0;
  PresentInterval presentInterval = PresentInterval::One;
};

enum class Pool : std::uint8_t { Default, Managed, SystemMem, Scratch };

namespace usage {
enum : std::uint32_t { RenderTarget = 0x1, DepthStencil = 0x2, WriteOnly = 0x8, Dynamic = 0x200 };
}

enum class ResourceType : std::uint8_t { Surface, Texture, CubeTexture, VertexBuffer };

struct SurfaceDesc {
  Format format = Format::Unknown;
  ResourceType type = ResourceType::Surface;
  std::uint32_t usage = 0;
  Pool pool = Pool::Default;
  int width = 0, height = 0;
};

struct LockedRect {
  int pitch = 0;          // bytes per row
  void* bits = nullptr;   // first pixel of the locked rectangle
};

namespace lockflag {
enum : std::uint32_t { ReadOnly = 0x10, Discard = 0x2000, NoOverwrite = 0x1000 };
}

namespace clearflag {
enum : std::uint32_t { Target = 1, ZBuffer = 2, Stencil = 4 };
}

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

enum class PrimitiveType : std::uint8_t {
  PointList = 1,
  LineList,
  LineStrip,
  TriangleList,
  TriangleStrip,
  TriangleFan,
};

// Vertex layouts: pre-transformed position (x, y in target pixels, z, rhw), one ARGB diffuse
// colour, and optionally one (u, v) pair. Texture coordinates are interpolated linearly in
// screen space (rhw is carried but not used for perspective).
enum class VertexFormat : std::uint8_t {
  None,
  XyzRhwDiffuse,      // 20 bytes
  XyzRhwDiffuseTex1,  // 28 bytes
};

struct VertexXyzRhwDiffuse {
  float x, y, z, rhw;
  std::uint32_t diffuse;
};
struct VertexXyzRhwDiffuseTex1 {
  float x, y, z, rhw;
  std::uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(VertexXyzRhwDiffuse) == 20);
static_assert(sizeof(VertexXyzRhwDiffuseTex1) == 28);

// ---- Render states -------------------------------------------------------------------------
// Every state holds a 32-bit value: a bool (0/1), a float's bits (none yet), a colour, or one of
// the value enums below. States marked "recorded" are stored, reported and kept in state blocks
// but do not change what is drawn.
enum class RenderState : std::uint8_t {
  ZEnable,            // depth test against the depth surface (default: on when auto depth)
  ZWriteEnable,       // default 1
  ZFunc,              // compare::, default LessEqual
  FillMode,           // fill:: (only Solid is drawn; recorded)
  ShadeMode,          // shade::, Flat uses the first vertex colour of each triangle
  AlphaTestEnable,    // default 0
  AlphaRef,           // 0..255
  AlphaFunc,          // compare::, default Always
  AlphaBlendEnable,   // default 0
  SrcBlend,           // blend::, default One
  DestBlend,          // blend::, default Zero
  CullMode,           // cull::, default CounterClockwise
  DitherEnable,       // recorded
  FogEnable,          // recorded
  SpecularEnable,     // recorded
  StencilEnable,      // recorded
  Clipping,           // recorded: drawing is always clipped to the viewport
  Lighting,           // recorded (pre-transformed vertices are never lit)
  Ambient,            // recorded
  ColorVertex,        // recorded
  DiffuseMaterialSource,   // recorded
  SpecularMaterialSource,  // recorded
  AmbientMaterialSource,   // recorded
  EmissiveMaterialSource,  // recorded
  VertexBlend,              // recorded
  IndexedVertexBlendEnable,  // recorded
  MultisampleAntialias,      // recorded
  Count
};

namespace compare {
enum : std::uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
}
namespace fill {
enum : std::uint32_t { Point = 1, Wireframe, Solid };
}
namespace shade {
enum : std::uint32_t { Flat = 1, Gouraud };
}
namespace cull {
enum : std::uint32_t { None = 1, Clockwise, CounterClockwise };
}
// Blend factors, applied per channel (alpha included): result = src*SrcBlend + dst*DestBlend.
namespace blend {
enum : std::uint32_t {
  Zero = 1,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor,
};
}
namespace materialsource {
enum : std::uint32_t { Material = 0, Colour1, Colour2 };
}

// ---- Sampler states ------------------------------------------------------------------------
enum class SamplerState : std::uint8_t {
  AddressU,       // address::, default Wrap
  AddressV,       // address::, default Wrap
  MagFilter,      // filter::, default Point
  MinFilter,      // filter::, default Point
  MipFilter,      // filter::, default None (level 0 is always sampled; recorded)
  MipMapLodBias,  // recorded
  MaxMipLevel,    // recorded
  MaxAnisotropy,  // recorded
  Count
};
namespace address {
enum : std::uint32_t { Wrap = 1, Mirror, Clamp };  // Mirror is drawn as Wrap
}
namespace filter {
enum : std::uint32_t { None = 0, Point, Linear };
}

// ---- Texture-stage states ------------------------------------------------------------------
// Stage 0 combines its two arguments per channel; later stages are recorded only. With no
// texture bound to stage 0 the stage gives the diffuse colour, whatever its operations say.
enum class TextureStageState : std::uint8_t {
  ColorOp,    // op::, stage 0 default Modulate, others Disable
  ColorArg1,  // arg::, default Texture
  ColorArg2,  // arg::, default Current
  AlphaOp,    // op::, stage 0 default SelectArg1, others Disable
  AlphaArg1,  // arg::, default Texture
  AlphaArg2,  // arg::, default Current
  TexCoordIndex,          // recorded
  TextureTransformFlags,  // recorded
  Count
};
namespace op {
enum : std::uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate };
}
// At stage 0, Current means the diffuse colour.
namespace arg {
enum : std::uint32_t { Diffuse = 0, Current = 1, Texture = 2 };
}

constexpr int kMaxTextureStages = 4;
constexpr int kMaxTextureSize = 4096;
constexpr int kMaxSurfaceSize = 8192;

}  // namespace gfx
