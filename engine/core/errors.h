// Runtime error reporting: one program-wide numeric code, plus "Runtime Error" message boxes
// for conditions a module describes in words. Neither stops the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/error_trace.h"

namespace err {
// Core
constexpr std::int32_t kArrayIndex = 52, kArrayKindNotStorable = 54, kArrayMissing = 55,
                       kArrayFileCreate = 104, kArrayFileOpen = 105;
// Text
constexpr std::int32_t kStringAlloc = 101;
// Display, images, sound and others
constexpr std::int32_t kNotAvailable = 116;
// Display
constexpr std::int32_t kDisplaySize = 1501, kDisplayDepth = 1502, kDisplayMode = 1503,
                       kNo16BitMode = 1505, kNo32BitMode = 1507, kVertexProcessing = 1508,
                       kLockableFlag = 1509, kNoDirect3D = 1510, kDeviceInvalidCall = 1511,
                       kDeviceNotAvailable = 1512, kDeviceOutOfVideoMemory = 1513,
                       kDepth24 = 1514;
// Input
constexpr std::int32_t kControlDevice = 4001, kNoForceFeedback = 4101, kForceMagnitude = 4102,
                       kForceDuration = 4103, kForceAngle = 4104;
constexpr std::int32_t kPadRange = 4002, kPadMissing = 4003, kPadButtonRange = 4004,
                       kPadAxisRange = 4005;
// Sound
constexpr std::int32_t kSoundSecondIdRange = 3000, kSoundIdRange = 3001, kSoundLoad = 3002,
                       kSoundExists = 3003, kSoundMissing = 3004, kSoundVolume = 3005,
                       kSoundSpeed = 3006, kSoundPan = 3007, kSoundNoRecording = 3008,
                       kSoundClone = 3021;
// Music
constexpr std::int32_t kMusicIdRange = 3501, kMusicLoad = 3502, kMusicExists = 3503,
                       kMusicMissing = 3504, kMusicSpeed = 3506, kCdTrackRange = 3508;
// Sprites
constexpr std::int32_t kSpriteAnimatedCreate = 300, kSpriteIdRange = 301, kSpriteMissing = 302,
                       kSpriteBackSaveMode = 303, kSpriteTransparency = 304,
                       kSpriteScale = 311, kSpriteSize = 312, kSpriteAlpha = 314,
                       kSpriteColour = 315, kSpriteDelay = 316, kSpriteCorner = 317,
                       kSpriteAcross = 318, kSpriteDown = 319, kSpriteImageIdRange = 320,
                       kSpriteExists = 321, kSpriteImageOrFrameRange = 501;
// Images
constexpr std::int32_t kImageSave = 500, kImageIdRange = 501, kImageMissing = 502,
                       kImageLoad = 506, kImageNoData = 507;
// Bitmaps
constexpr std::int32_t kBitmapRange = 1001, kBitmapMissing = 1002, kBitmapData = 1003,
                       kBitmapScreen = 1004, kBitmapExists = 1005, kBitmapSize = 1006,
                       kBitmapMake = 1007, kBitmapArea = 1008;
// Meshes, as the memory blocks report them (no mesh library is built in)
constexpr std::int32_t kMeshRange = 7001, kMeshNoData = 7003;
// Memory blocks
constexpr std::int32_t kArrayElementSize = 53, kArrayNone = 109;
constexpr std::int32_t kMemblockRange = 5101, kMemblockExists = 5102, kMemblockMissing = 5103,
                       kMemblockAlloc = 5104, kMemblockPosition = 5105, kMemblockSize = 5106,
                       kMemblockByteValue = 5107, kMemblockWordValue = 5108;
// Vectors and matrices
constexpr std::int32_t kVectorOrKind = 7801, kMatrixMissing = 7802;
// Files
constexpr std::int32_t kFileRange = 8002, kFileOpen = 8003, kFileNotOpen = 8004,
                       kFileRead = 8005, kFileWrite = 8006, kFileNotForReading = 8007,
                       kFileNotForWriting = 8008, kFileEnd = 8009, kFileName = 8010,
                       kFileMissing = 8011, kFileDelete = 8012, kFileCopy = 8013,
                       kFileRename = 8014, kFolderMake = 8015, kFolderDelete = 8016,
                       kFolderList = 8017, kFolderEntryRange = 8018;
// System information
constexpr std::int32_t kDisplayModeRange = 9001;
}  // namespace err

// Highest number of every numbered-object table.
constexpr std::int32_t kMaxId = 22000000;

// Points the engine's one error sink at a holder (null: reports are dropped). Start-up points it
// at the runtime-error code; every library's SetErrorHandler entry is this function.
void SetCoreErrorHolder(std::int32_t* holder);
std::int32_t* CoreErrorHolder();

// The one way every library records a code: stores it in the holder, if there is one, and feeds
// the trace. Nothing else happens. `meaning`, when given, is what the code means at this place,
// for the trace.
void ReportError(std::int32_t code, const char* meaning = nullptr);

// Shows a "Runtime Error" message box with the text, then returns normally.
void ShowRuntimeError(const char* text);

// Where message boxes go: the window system's message box once the window exists. Headless
// runs and tests install a recorder.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxSink(MessageBoxSink sink);
