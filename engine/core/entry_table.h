// The program-wide table of entry points through which the core and the modules reach each
// other. Start-up fills it once through the module list and hands it to every library at
// FillSlots; an empty slot means the module is absent, and every caller skips it.
#pragma once

#include <cstdint>

struct CoreData;
namespace platform {
class Window;
}
namespace gfx {
class Device;
class Texture;
}  // namespace gfx
namespace audio {
class Device;
}

// The built-in libraries, in construction order (display, 2D drawing, text, images, sprites,
// input, sound, music, then the rest).
enum ModuleId : int {
  kModuleDisplay,
  kModuleDraw2d,
  kModuleText,
  kModuleImage,
  kModuleSprites,
  kModuleInput,
  kModuleSound,
  kModuleMusic,
  kModuleMemblock,
  kModuleCamera,
  kModuleMaths3d,
  kModuleSystem,
  kModuleFiles,
  kModuleBitmap,
  kModuleCount
};

// The entry points every module may offer.
struct ModuleSlots {
  // The handle is the window (sound, music), the window system (input) or null. The display's
  // constructor returns 1 on success; other results are ignored.
  std::int32_t (*Constructor)(void* handle);
  void (*Destructor)();
  void (*SetErrorHandler)(std::int32_t* holder);
  void (*PassCoreData)(CoreData* data);
  void (*RefreshD3D)(std::int32_t mode);
  void (*Update)();
};

struct DisplaySlots {
  void (*PassCoreData)(CoreData* data, std::int32_t phase);
  void (*OverrideHWND)(platform::Window* window);
  void (*SetDisplayMode)(std::int32_t width, std::int32_t height, std::int32_t depth,
                         std::int32_t windowed, std::int32_t vertexProcessing,
                         std::int32_t lockable);
  void (*BeginScene)();
  void (*EndScene)();
  void (*Present)();
  void (*ClearDisplay)(std::int32_t red, std::int32_t green, std::int32_t blue);
  gfx::Device* (*GetDisplayDevice)();
  // The screen's pixels for the memory blocks: GetScreenData in the shape of the pixel-data
  // link below (the number is ignored), SetScreenData writes rows at the screen's top left.
  void (*GetScreenData)(std::int32_t unused, std::uint32_t* width, std::uint32_t* height,
                        std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                        std::int32_t lock);
  std::int32_t (*SetScreenData)(std::int32_t unused, std::uint32_t width, std::uint32_t height,
                                std::uint32_t depth, const std::uint8_t* data,
                                std::uint32_t size);
  // The back buffer the game draws into: its size and bits per pixel (zeros without a device).
  void (*ScreenFormat)(std::int32_t* width, std::int32_t* height, std::int32_t* depth);
  // The first adapter's display modes in their listed order: the count, and the mode at
  // `index` (from 0) written out when there is one.
  std::int32_t (*Modes)(std::int32_t index, std::int32_t* width, std::int32_t* height,
                        std::int32_t* depth);
};

// Services of the image module for sprites, text and the other drawing modules.
struct ImageSlots {
  void (*SetColorKey)(std::int32_t red, std::int32_t green, std::int32_t blue);
  std::int32_t (*Exist)(std::int32_t id);
  gfx::Texture* (*Texture)(std::int32_t id);
  std::int32_t (*Width)(std::int32_t id);
  std::int32_t (*Height)(std::int32_t id);
  float (*UMax)(std::int32_t id);
  float (*VMax)(std::int32_t id);
  void (*Delete)(std::int32_t id);
  // Loads at the file's own size (frame strips); 1 on success.
  std::int32_t (*LoadExact)(const char* fileName, std::int32_t id);
  // A copy of the picture's rows (lock 1) until the release call (lock 0, everything null).
  void (*GetData)(std::int32_t id, std::uint32_t* width, std::uint32_t* height,
                  std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                  std::int32_t lock);
  // Makes the image from rows; 1 when made.
  std::int32_t (*SetData)(std::int32_t id, std::uint32_t width, std::uint32_t height,
                          std::uint32_t depth, const std::uint8_t* data, std::uint32_t size);
  std::int64_t (*HeldBytes)();  // texture memory of every image
};

struct SpriteSlots {
  void (*SaveBackdrop)();
  void (*RestoreBackdrop)();
  void (*RefreshImages)(std::int32_t imageId);  // an image changed or was deleted
  void (*DrawImageNow)(std::int32_t imageId, std::int32_t x, std::int32_t y,
                       std::int32_t transparent);
};

struct TextSlots {
  void (*SetTextFont)(const char* name, std::int32_t charset);
};

struct SoundSlots {
  audio::Device* (*Device)();  // the sound device the music module streams into
  // For the memory blocks: a sound from samples and a 16-byte wave format (1 when made), and
  // a copy of a sound's samples with its 18-byte format, freed by the release call.
  std::int32_t (*MakeFromData)(std::int32_t id, const std::uint8_t* samples, std::int32_t bytes,
                               const std::uint8_t* format);
  void (*GetData)(std::int32_t id, std::uint8_t* format, std::uint8_t** data,
                  std::uint32_t* bytes, std::uint32_t* samplesPerSecond,
                  std::uint32_t* bitsPerSecond, std::uint32_t* seconds);
  void (*ReleaseData)(std::uint8_t* handedOut);
  std::int64_t (*HeldBytes)();  // sample memory of every sound, shared samples counted once
};

// Services of the memory-block library.
struct MemblockSlots {
  std::int64_t (*HeldBytes)();  // bytes allocated for every block
};

// Services of the bitmap library.
struct BitmapSlots {
  // Sync draws the sprites on and presents the screen whatever bitmap is current: 1 points the
  // device at the screen for that, 0 points it back at the current bitmap.
  void (*DrawToScreen)(std::int32_t on);
  // A bitmap's rows (0 the screen) and a bitmap made from rows, in the shape of the image
  // library's GetData and SetData.
  void (*GetData)(std::int32_t id, std::uint32_t* width, std::uint32_t* height,
                  std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                  std::int32_t lock);
  std::int32_t (*SetData)(std::int32_t id, std::uint32_t width, std::uint32_t height,
                          std::uint32_t depth, const std::uint8_t* data, std::uint32_t size);
};

struct CameraSlots {
  void (*SceneStart)(std::int32_t twoDimensionalSkipped);
  std::int32_t (*NextCamera)();
  std::int32_t (*SceneFinish)(std::int32_t flag);  // nonzero when the last camera is done
  // The current camera's view and projection matrices (16 floats, row-major); empty while no
  // camera library is built in.
  const float* (*ViewMatrix)();
  const float* (*ProjectionMatrix)();
};

struct EntryTable {
  ModuleSlots modules[kModuleCount];
  DisplaySlots display;
  ImageSlots image;
  SpriteSlots sprites;
  TextSlots text;
  SoundSlots sound;
  MemblockSlots memblock;
  BitmapSlots bitmap;
  CameraSlots camera;
};

// The table the whole program shares (entry_table.cpp): start-up fills it and the frame pipeline
// calls through it; libraries keep the table FillSlots hands them instead.
EntryTable& Entries();

// Fills the slots of the built-in modules. Defined by the program's module list, so tests can
// link the core with modules of their own.
void FillBuiltinModules(EntryTable& table);
