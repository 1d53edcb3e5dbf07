// Conversions between blocks and bitmaps (0 the screen), images, sounds, meshes and arrays.
// Into a block: the block number, then the object's; the library hands out its data, the block
// is made from it, and the library's copy is released. Out of a block: the object's number,
// the block's, the block must exist, then its bytes go to the library.
#include <climits>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/tread.h"
#include "engine/memblock/memblock_state.h"

namespace memblock {
namespace {

constexpr std::int32_t kHighestBitmap = 21999999, kHighestImage = 22000000,
                       kHighestSound = 21999999, kHighestMesh = 21999999;

// Block n in place of any there: the header, then the data. Reports 5104 when the block
// cannot be had, before anything changes when the total does not fit a block's size.
void MakeFromParts(std::int32_t n, const std::uint8_t* header, std::uint32_t headerBytes,
                   const std::uint8_t* data, std::uint32_t bytes) {
  if (bytes > static_cast<std::uint32_t>(INT32_MAX) - headerBytes)
    return ReportError(err::kMemblockAlloc);
  // Every byte is written below, so the block need not be zeroed first.
  std::uint8_t* p = Replace(n, static_cast<std::int32_t>(headerBytes + bytes), false);
  if (!p) return;
  std::memcpy(p, header, headerBytes);
  if (bytes) std::memcpy(p + headerBytes, data, bytes);
}

// Picture into block n. Object 0 stands for the screen and is taken even without data.
void PictureIntoBlock(std::int32_t n, std::int32_t id, PictureGet get, std::int32_t noData) {
  PictureHeader h;
  std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
  if (get) get(id, &h.width, &h.height, &h.depth, &data, &bytes, 1);
  if (id != 0 && !data) {
    ReportError(noData);
  } else {
    std::uint8_t header[kPictureHeaderBytes];
    WritePictureHeader(header, h);
    MakeFromParts(n, header, kPictureHeaderBytes, data, data ? bytes : 0);
  }
  if (get) get(0, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

// The checks out of a block after the object's number: the block's number and existence.
const std::uint8_t* SourceBlock(std::int32_t n) { return Existing(n); }

void ReportUnlessZero(std::int32_t code) {
  if (code) ReportError(code);
}

}  // namespace
}  // namespace memblock

using namespace memblock;

void MakeMemblockFromBitmap(int memblock, int bitmap) {
  TA_COMMAND(memblock, bitmap);
  if (!InRange(memblock)) return ReportError(err::kMemblockRange);
  if (bitmap < 0 || bitmap > kHighestBitmap) return ReportError(err::kBitmapRange);
  const Links& l = g_state.links;
  PictureIntoBlock(memblock, bitmap, bitmap == 0 || l.bitmapLibrary ? l.getBitmap : nullptr,
                   err::kBitmapMissing);
}

void MakeBitmapFromMemblock(int bitmap, int memblock) {
  TA_COMMAND(bitmap, memblock);
  if (bitmap < 0 || bitmap > kHighestBitmap) return ReportError(err::kBitmapRange);
  const std::uint8_t* p = SourceBlock(memblock);
  if (!p) return;
  // Without the bitmap library only the screen is there.
  if (bitmap != 0 && !g_state.links.bitmapLibrary) return ReportError(err::kBitmapMissing);
  ReportUnlessZero(PictureFromBlock(p, static_cast<std::size_t>(g_state.sizes[memblock]), bitmap,
                                    g_state.links.makeBitmap, err::kBitmapData));
}

void MakeMemblockFromImage(int memblock, int imageId) {
  TA_COMMAND(memblock, imageId);
  if (!InRange(memblock)) return ReportError(err::kMemblockRange);
  if (imageId < 1 || imageId > kHighestImage) return ReportError(err::kImageIdRange);
  const PictureGet get = g_state.links.getImage;
  if (!get) return ReportError(err::kImageMissing);
  PictureHeader h;
  std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
  get(imageId, &h.width, &h.height, &h.depth, &data, &bytes, 1);
  if (!data) {
    ReportError(bytes == 1 ? err::kImageNoData : err::kImageMissing);
  } else {
    std::uint8_t header[kPictureHeaderBytes];
    WritePictureHeader(header, h);
    MakeFromParts(memblock, header, kPictureHeaderBytes, data, bytes);
  }
  get(0, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

void MakeImageFromMemblock(int imageId, int memblock) {
  TA_COMMAND(imageId, memblock);
  if (imageId < 1 || imageId > kHighestImage) return ReportError(err::kImageIdRange);
  const std::uint8_t* p = SourceBlock(memblock);
  if (!p) return;
  if (!g_state.links.makeImage) return ReportError(err::kNotAvailable);
  ReportUnlessZero(PictureFromBlock(p, static_cast<std::size_t>(g_state.sizes[memblock]), imageId,
                                    g_state.links.makeImage, err::kImageLoad));
}

void MakeMemblockFromSound(int memblock, int soundId) {
  TA_COMMAND(memblock, soundId);
  if (!InRange(memblock)) return ReportError(err::kMemblockRange);
  if (soundId < 1 || soundId > kHighestSound) return ReportError(err::kSoundIdRange);
  const SoundGet get = g_state.links.getSound;
  SoundFormat format;
  std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
  if (get) get(soundId, &format, &data, &bytes, 1);
  if (!data) {
    ReportError(err::kSoundMissing);
  } else {
    std::uint8_t header[kSoundHeaderBytes];
    WriteSoundHeader(header, format);
    MakeFromParts(memblock, header, kSoundHeaderBytes, data, bytes);
  }
  if (get) get(0, nullptr, nullptr, nullptr, 0);
}

void MakeSoundFromMemblock(int soundId, int memblock) {
  TA_COMMAND(soundId, memblock);
  if (soundId < 1 || soundId > kHighestSound) return ReportError(err::kSoundIdRange);
  const std::uint8_t* p = SourceBlock(memblock);
  if (!p) return;
  if (!g_state.links.makeSound) return ReportError(err::kNotAvailable);
  ReportUnlessZero(SoundFromBlock(p, static_cast<std::size_t>(g_state.sizes[memblock]), soundId,
                                  g_state.links.makeSound, err::kSoundLoad));
}

void MakeMemblockFromMesh(int memblock, int mesh) {
  TA_COMMAND(memblock, mesh);
  if (!InRange(memblock)) return ReportError(err::kMemblockRange);
  if (mesh < 1 || mesh > kHighestMesh) return ReportError(err::kMeshRange);
  const MeshGet get = g_state.links.getMesh;
  std::uint32_t values[3] = {};
  std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
  if (get) get(mesh, values, &data, &bytes, 1);
  if (!data) {
    ReportError(err::kMeshNoData);
  } else {
    std::uint8_t header[kPictureHeaderBytes];
    for (int i = 0; i < 3; ++i) StoreLe32(header + 4 * i, values[i]);
    MakeFromParts(memblock, header, kPictureHeaderBytes, data, bytes);
  }
  if (get) get(0, nullptr, nullptr, nullptr, 0);
}

void MakeMeshFromMemblock(int mesh, int memblock) {
  TA_COMMAND(mesh, memblock);
  if (mesh < 1 || mesh > kHighestMesh) return ReportError(err::kMeshRange);
  const std::uint8_t* p = SourceBlock(memblock);
  if (!p) return;
  const MeshMake make = g_state.links.makeMesh;
  const std::int32_t size = g_state.sizes[memblock];
  if (!make) return ReportError(err::kNotAvailable);
  if (size < static_cast<std::int32_t>(kPictureHeaderBytes)) return ReportError(err::kMeshNoData);
  const std::uint32_t values[3] = {LoadLe32(p), LoadLe32(p + 4), LoadLe32(p + 8)};
  make(mesh, values, p + kPictureHeaderBytes,
       static_cast<std::uint32_t>(size) - kPictureHeaderBytes);
}

void MakeMemblockFromArray(int memblock, const MemblockArray* array) {
  TA_COMMAND(memblock, array);
  if (!InRange(memblock)) return ReportError(err::kMemblockRange);
  if (!array || !array->elements) return ReportError(err::kArrayNone);
  const std::size_t elementSize = array->elementSize, count = array->elementCount;
  if (elementSize == 0) return ReportError(err::kArrayElementSize);
  if (count == 0 || count > static_cast<std::size_t>(INT32_MAX) / elementSize)
    return ReportError(err::kMemblockSize);
  const auto bytes = static_cast<std::int32_t>(elementSize * count);
  if (std::uint8_t* p = Replace(memblock, bytes, false))
    std::memcpy(p, array->elements, static_cast<std::size_t>(bytes));
}

void MakeArrayFromMemblock(const MemblockArray* array, int memblock) {
  TA_COMMAND(array, memblock);
  if (!InRange(memblock)) return ReportError(err::kMemblockRange);
  if (!array || !array->elements) return ReportError(err::kArrayNone);
  const std::size_t elementSize = array->elementSize, count = array->elementCount;
  if (elementSize == 0) return ReportError(err::kArrayElementSize);
  const std::uint8_t* p = g_state.blocks[memblock];
  if (!p) return;
  const std::size_t blockBytes = static_cast<std::size_t>(g_state.sizes[memblock]);
  // Never past the block's end, nor past the array's (whose byte count may not fit a size_t).
  const std::size_t copied = count > blockBytes / elementSize ? blockBytes : elementSize * count;
  std::memcpy(array->elements, p, copied);
}
