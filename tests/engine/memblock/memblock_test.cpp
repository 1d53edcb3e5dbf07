// Memory blocks inside the real start-up with the display, image and sprite libraries: the
// commands and their checks, the services, and the conversions to images and the screen.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "engine/image/image_commands.h"
#include "engine/image/image_module.h"
#include "engine/memblock/memblock_module.h"
#include "engine/memblock/memblock_services.h"
#include "engine/memblock/memblock_state.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"
#include "engine/sprites/sprites_module.h"
#include "engine/tread.h"
#include "tests/engine/memblock/array_calls.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The libraries the engine starts with for these tests: the conversions reach the display, image
// and sound libraries.
void FillModules(EntryTable& t) {
  DisplayFillSlots(t);
  ImageFillSlots(t);
  SpritesFillSlots(t);
  SoundFillSlots(t);
  MemblockFillSlots(t);
}

// An empty game, so the engine only starts and the tests make the calls.
void NoGame() {}

// An allocator that always fails, for the out-of-memory path.
void* NoMemory(std::size_t, bool) { return nullptr; }

class Memblocks : public testing::Test {
 protected:
  void SetUp() override {
    // Sounds made from samples pass through a temporary folder: this test's own.
    char pattern[] = "/tmp/ta_memblock_test_XXXXXX";
    // mkdtemp makes a unique folder from the pattern; TMPDIR is pointed at it before the engine
    // starts and restored afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
    setenv("TMPDIR", dir_.c_str(), 1);
    engine_ = std::make_unique<HeadlessEngine>(platform_, FillModules, NoGame);
    ASSERT_TRUE(engine_->started());
    // The core's runtime error code, which every library reports into.
    code_ = &TheCoreState().runtimeError;
    *code_ = 0;
  }
  void TearDown() override {
    // Restores the allocator before the engine goes, as a test may have replaced it.
    memblock::g_state.allocate = memblock::AllocateFromHeap;
    engine_.reset();
    // An empty saved value is also treated as no TMPDIR.
    if (oldTmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", oldTmpdir_.c_str(), 1);
    }
    std::filesystem::remove_all(dir_);
  }

  // The code the call leaves (0 when it reports nothing).
  std::int32_t CodeOf(const std::function<void()>& call) {
    *code_ = 0;
    // The code is cleared first, so a code left by an earlier call is not counted.
    call();
    return *code_;
  }

  static Bytes Contents(int block) {
    const std::uint8_t* p = GetMemblockPtr(block);
    // No block means no pointer, giving an empty vector.
    return p ? Bytes(p, p + GetMemblockSize(block)) : Bytes{};
  }
  static Bytes Block(const std::vector<std::uint32_t>& header, const Bytes& after) {
    Bytes b(header.size() * 4);
    // Header words are little-endian: {2, 1, 32} gives 02 00 00 00, 01 00 00 00, 20 00 00 00.
    for (std::size_t i = 0; i < header.size(); ++i) memblock::StoreLe32(&b[i * 4], header[i]);
    b.insert(b.end(), after.begin(), after.end());
    return b;
  }
  // Block n with these bytes, in place of any block there.
  static void Put(int block, const Bytes& bytes) {
    // The delete comes first because MakeMemblock on an existing number reports 5102 and keeps the
    // old block.
    if (MemblockExist(block)) DeleteMemblock(block);
    MakeMemblock(block, static_cast<std::int32_t>(bytes.size()));
    std::uint8_t* p = GetMemblockPtr(block);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
  }
  static Bytes ImageBytes(int image) {
    std::uint32_t w = 0, h = 0, d = 0, size = 0;
    std::uint8_t* data = nullptr;
    GetImageData(image, &w, &h, &d, &data, &size, 1);
    // The bytes are copied out before the second call, which passes zeros and a final 0.
    Bytes out = Block({w, h, d}, data ? Bytes(data, data + size) : Bytes{});
    GetImageData(0, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    return out;
  }
  std::uint32_t Presented(int x, int y) {
    const auto& ws = platform_.windows();
    // Only the low 24 bits are compared, so the fourth byte plays no part.
    return ws.lastFrame()[static_cast<std::size_t>(y * ws.lastFrameWidth() + x)] & 0xFFFFFFu;
  }

  platform::HeadlessPlatform platform_;
  std::unique_ptr<HeadlessEngine> engine_;
  std::int32_t* code_ = nullptr;
  std::string dir_, oldTmpdir_;
};

TEST_F(Memblocks, BlocksAreMadeZeroedAndTheNumbersAreChecked) {
  // 1 and 257 are the first and last valid numbers.
  MakeMemblock(257, 4);
  MakeMemblock(1, 8);
  EXPECT_EQ(*code_, 0);
  EXPECT_EQ(Contents(1), Bytes(8, 0));
  EXPECT_EQ(MemblockExist(257), 1);
  EXPECT_EQ(GetMemblockSize(257), 4);
  // Kept to show that the refused make below neither moves nor resizes block 1.
  std::uint8_t* const first = GetMemblockPtr(1);
  WriteMemblockByte(1, 0, 7);

  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"make 0", [] { MakeMemblock(0, 4); }, 5101},
      {"make 258", [] { MakeMemblock(258, 4); }, 5101},
      {"make INT_MIN", [] { MakeMemblock(INT_MIN, 4); }, 5101},
      {"make INT_MAX", [] { MakeMemblock(INT_MAX, 4); }, 5101},
      {"make existing", [] { MakeMemblock(1, 100); }, 5102},
      {"make existing, bad size", [] { MakeMemblock(1, 0); }, 5102},
      {"make size 0", [] { MakeMemblock(2, 0); }, 5106},
      {"make size INT_MIN", [] { MakeMemblock(2, INT_MIN); }, 5106},
      {"delete -1", [] { DeleteMemblock(-1); }, 5101},
      {"delete missing", [] { DeleteMemblock(2); }, 5103},
      {"exist 258", [] { EXPECT_EQ(MemblockExist(258), 0); }, 5101},
      {"exist missing", [] { EXPECT_EQ(MemblockExist(2), 0); }, 0},
      {"ptr 0", [] { EXPECT_EQ(GetMemblockPtr(0), nullptr); }, 5101},
      {"ptr missing", [] { EXPECT_EQ(GetMemblockPtr(2), nullptr); }, 5103},
      {"size INT_MAX", [] { EXPECT_EQ(GetMemblockSize(INT_MAX), 0); }, 5101},
      {"size missing", [] { EXPECT_EQ(GetMemblockSize(2), 0); }, 5103},
      {"read missing", [] { EXPECT_EQ(MemblockByte(2, 0), 0); }, 5103},
      {"read 0", [] { EXPECT_EQ(MemblockDword(0, 0), 0); }, 5101},
  };
  // An out-of-range number reports 5101 even from MemblockExist, while a missing one in range
  // reports nothing.
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
  // The refused make kept the old block, its size and its bytes.
  EXPECT_EQ(GetMemblockPtr(1), first);
  EXPECT_EQ(GetMemblockSize(1), 8);
  EXPECT_EQ(MemblockByte(1, 0), 7);
  EXPECT_EQ(MemblockExist(2), 0);

  DeleteMemblock(1);
  EXPECT_EQ(MemblockExist(1), 0);
  EXPECT_EQ(CodeOf([] { DeleteMemblock(1); }), 5103);
}

TEST_F(Memblocks, PositionsMustLeaveRoomForTheValue) {
  MakeMemblock(1, 8);
  // INT_MAX − 2 + 4 would overflow an int.
  const int endOfInt = INT_MAX - 2;  // position + 4 would overflow an int
  const struct {
    int position;
    int width;
    bool inside;
  } cases[] = {
      {0, 1, true},       {7, 1, true},         {8, 1, false},       {-1, 1, false},
      {6, 2, true},       {7, 2, false},        {4, 4, true},        {5, 4, false},
      {INT_MIN, 4, false}, {INT_MAX, 1, false}, {endOfInt, 4, false}, {INT_MIN, 2, false},
  };
  for (const auto& c : cases) {
    std::function<void()> write, read;
    switch (c.width) {
      case 1:
        write = [&] { WriteMemblockByte(1, c.position, 0x5A); };
        read = [&] { MemblockByte(1, c.position); };
        break;
      case 2:
        write = [&] { WriteMemblockWord(1, c.position, 0x5A5A); };
        read = [&] { MemblockWord(1, c.position); };
        break;
      default:
        write = [&] {
          WriteMemblockDword(1, c.position, 0x5A5A5A5A);
          WriteMemblockFloat(1, c.position, 1.0f);
        };
        read = [&] {
          MemblockDword(1, c.position);
          MemblockFloat(1, c.position);
        };
    }
    const Bytes before = Contents(1);
    const std::int32_t want = c.inside ? 0 : 5105;
    EXPECT_EQ(CodeOf(write), want) << c.position << " width " << c.width;
    EXPECT_EQ(CodeOf(read), want) << c.position << " width " << c.width;
    // A refused write must leave every byte as it was.
    if (!c.inside) {
      EXPECT_EQ(Contents(1), before) << c.position << " width " << c.width;
    }
  }
}

TEST_F(Memblocks, ValuesAreLittleEndianAtAnyPosition) {
  MakeMemblock(1, 11);
  WriteMemblockDword(1, 1, static_cast<int>(0x89ABCDEFu));
  WriteMemblockWord(1, 5, 0x1234);
  WriteMemblockByte(1, 10, 0xFE);
  // The dword at 1 is EF CD AB 89, the word at 5 is 34 12, and byte 10 is FE; untouched bytes stay
  // 0.
  EXPECT_EQ(Contents(1), (Bytes{0, 0xEF, 0xCD, 0xAB, 0x89, 0x34, 0x12, 0, 0, 0, 0xFE}));
  EXPECT_EQ(MemblockDword(1, 1), static_cast<int>(0x89ABCDEFu));
  // Reads may straddle values: bytes 2 and 3 are CD AB, and the dword at 3 is AB 89 34 12.
  EXPECT_EQ(MemblockWord(1, 2), 0xABCD);
  EXPECT_EQ(MemblockByte(1, 4), 0x89);
  EXPECT_EQ(MemblockDword(1, 3), 0x123489AB);

  // Only the low bits of a byte or word are kept, negative values included.
  WriteMemblockByte(1, 0, -1);
  // 0x1FF80 keeps 0x80, and −2 as a word is 0xFFFE.
  WriteMemblockByte(1, 7, 0x1FF80);
  WriteMemblockWord(1, 8, -2);
  EXPECT_EQ(MemblockByte(1, 0), 0xFF);
  EXPECT_EQ(MemblockByte(1, 7), 0x80);
  EXPECT_EQ(MemblockWord(1, 8), 0xFFFE);
  EXPECT_EQ(*code_, 0);

  WriteMemblockFloat(1, 3, -2.5f);
  EXPECT_EQ(MemblockFloat(1, 3), -2.5f);
  // −2.5f is 0xC0200000 in IEEE single precision, written over bytes 3 to 6.
  EXPECT_EQ(MemblockDword(1, 3), static_cast<int>(0xC0200000u));

  // The inner writes refuse what the commands would have cut down, after the other checks.
  EXPECT_EQ(CodeOf([] { memblock::WriteByteValue(1, 0, 256); }), 5107);
  EXPECT_EQ(CodeOf([] { memblock::WriteByteValue(1, 0, -1); }), 5107);
  EXPECT_EQ(CodeOf([] { memblock::WriteWordValue(1, 0, 65536); }), 5108);
  // At position 10 a word does not fit, so 5105 comes before the value check.
  EXPECT_EQ(CodeOf([] { memblock::WriteWordValue(1, 10, 65536); }), 5105);
  EXPECT_EQ(CodeOf([] { memblock::WriteByteValue(1, 0, 255); }), 0);
  // The refused writes changed nothing; only the accepted 255 was written.
  EXPECT_EQ(MemblockByte(1, 0), 0xFF);
  EXPECT_EQ(MemblockWord(1, 8), 0xFFFE);
}

TEST_F(Memblocks, CopiesCheckBothBlocksAndStayInside) {
  // 255 and 257 both exist, so the copy cases show that 257 is refused by the copy's range, not by
  // a missing block.
  MakeMemblock(257, 4);
  MakeMemblock(255, 4);
  MakeMemblock(1, 8);
  MakeMemblock(2, 4);
  for (int i = 0; i < 8; ++i) WriteMemblockByte(1, i, i + 1);
  const struct {
    const char* what;
    int s, d, sp, dp, count;
    std::int32_t code;
  } cases[] = {
      {"source 257", 257, 1, 0, 0, 1, 5101},
      {"source 256", 256, 1, 0, 0, 1, 5101},
      {"destination 257", 1, 257, 0, 0, 1, 5101},
      {"source missing before destination range", 3, 300, 0, 0, 1, 5103},
      {"destination missing", 1, 3, 0, 0, 1, 5103},
      {"source position at the end", 1, 2, 8, 0, 0, 5105},
      {"destination position at the end", 1, 2, 0, 4, 0, 5105},
      {"too many for the destination", 1, 2, 0, 1, 4, 5105},
      {"too many for the source", 2, 1, 1, 0, 4, 5105},
      {"negative count", 1, 2, 0, 0, -1, 5105},
      {"INT_MIN count", 1, 2, 4, 0, INT_MIN, 5105},
      {"INT_MAX count", 1, 2, 0, 0, INT_MAX, 5105},
      {"position + count overflows", 1, 2, 7, 0, INT_MAX, 5105},
      {"negative position", 1, 2, -1, 0, 1, 5105},
      {"255 to 1", 255, 1, 0, 0, 4, 0},
  };
  for (const auto& c : cases) {
    const Bytes before = Contents(1);
    EXPECT_EQ(CodeOf([&] { CopyMemblock(c.s, c.d, c.sp, c.dp, c.count); }), c.code) << c.what;
    if (c.code) {
      EXPECT_EQ(Contents(1), before) << c.what;
    }
  }
  // Only "255 to 1" ran, writing block 255's four zero bytes over block 1's first four.
  EXPECT_EQ(Contents(1), (Bytes{0, 0, 0, 0, 5, 6, 7, 8}));

  for (int i = 0; i < 8; ++i) WriteMemblockByte(1, i, i + 1);
  CopyMemblock(1, 2, 5, 1, 3);
  // Bytes 6, 7 and 8 from positions 5 to 7 land at positions 1 to 3.
  EXPECT_EQ(Contents(2), (Bytes{0, 6, 7, 8}));
  // Overlapping ranges in one block copy as through a buffer, forwards and backwards.
  CopyMemblock(1, 1, 0, 2, 5);
  // Source 1 2 3 4 5 goes to positions 2 to 6 although the first bytes written overlap it: a
  // forwards overlap.
  EXPECT_EQ(Contents(1), (Bytes{1, 2, 1, 2, 3, 4, 5, 8}));
  CopyMemblock(1, 1, 2, 0, 6);
  // Source 1 2 3 4 5 8 from position 2 goes to positions 0 to 5: a backwards overlap.
  EXPECT_EQ(Contents(1), (Bytes{1, 2, 3, 4, 5, 8, 5, 8}));
  EXPECT_EQ(*code_, 0);
}

TEST_F(Memblocks, AFailedAllocationLeavesNoBlockButKeepsTheSize) {
  MakeMemblock(3, 16);
  memblock::g_state.allocate = NoMemory;
  EXPECT_EQ(CodeOf([] { MakeMemblock(1, INT_MAX); }), 5104);
  // The size is recorded although no storage was had, so existence depends on the block pointer
  // alone.
  EXPECT_EQ(memblock::g_state.sizes[1], INT_MAX);
  EXPECT_EQ(memblock::g_state.blocks[1], nullptr);
  EXPECT_EQ(MemblockExist(1), 0);
  EXPECT_EQ(CodeOf([] { MemblockByte(1, 0); }), 5103);
  // An array conversion into existing block 3 that fails to allocate also reports 5104.
  EXPECT_EQ(CodeOf([] { FromArray(3, "abcd", 1, 4); }), 5104);
  EXPECT_EQ(MemblockExist(3), 0);  // the block it replaced is gone

  memblock::g_state.allocate = memblock::AllocateFromHeap;
  *code_ = 0;
  MakeMemblock(1, 3);
  EXPECT_EQ(GetMemblockSize(1), 3);
  EXPECT_EQ(*code_, 0);
}

TEST_F(Memblocks, ImagesMakeBlocksAndBlocksMakeImagesByteForByte) {
  // A 640 x 480 32-bit image: 12 + 1,228,800 bytes starting 640, 480, 32.
  Bytes pixels(640u * 480u * 4u);
  // Adding i/2560 (2560 bytes per 640-pixel row) shifts each row's pattern, so rows are not copies
  // of one another.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 2560);
  Put(1, Block({640, 480, 32}, pixels));
  MakeImageFromMemblock(5, 1);
  EXPECT_EQ(ImageWidth(5), 640);
  MakeMemblockFromImage(2, 5);
  EXPECT_EQ(GetMemblockSize(2), 12 + 1228800);
  EXPECT_EQ(MemblockDword(2, 0), 640);
  EXPECT_EQ(MemblockDword(2, 4), 480);
  EXPECT_EQ(MemblockDword(2, 8), 32);
  EXPECT_EQ(Contents(2), Contents(1));
  EXPECT_EQ(*code_, 0);

  // Image -> block -> image, 16-bit too, into numbers that already hold blocks and images.
  Put(3, Block({3, 2, 16}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  MakeImageFromMemblock(6, 3);
  // Image 7 already exists, so each conversion below replaces an existing image or block.
  MakeImageFromMemblock(7, 1);
  for (int image : {5, 6}) {
    MakeMemblockFromImage(3, image);
    MakeImageFromMemblock(7, 3);
    // Block to image and image to block must both be lossless for 32- and 16-bit images.
    EXPECT_EQ(ImageBytes(7), ImageBytes(image)) << image;
    EXPECT_EQ(Contents(3), ImageBytes(image)) << image;
  }
  EXPECT_EQ(*code_, 0);
}

TEST_F(Memblocks, BadImageConversionsChangeNothing) {
  Put(1, Block({2, 2, 32}, Bytes(16, 0x11)));
  MakeImageFromMemblock(3, 1);
  const Bytes image3 = ImageBytes(3);
  MakeMemblock(9, 4);
  const struct {
    const char* what;
    Bytes block;  // put into block 2 first; empty: no block 2
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"block out of range before image", {}, [] { MakeMemblockFromImage(0, 0); }, 5101},
      {"image 0", {}, [] { MakeMemblockFromImage(9, 0); }, 501},
      {"image 22000001", {}, [] { MakeMemblockFromImage(9, 22000001); }, 501},
      {"image missing", {}, [] { MakeMemblockFromImage(9, 4); }, 502},
      {"image out of range before block", {}, [] { MakeImageFromMemblock(0, 0); }, 501},
      {"block out of range", {}, [] { MakeImageFromMemblock(3, 258); }, 5101},
      {"block missing", {}, [] { MakeImageFromMemblock(3, 2); }, 5103},
      {"shorter than a header", Bytes(11, 1), [] { MakeImageFromMemblock(3, 2); }, 506},
      {"more pixels than bytes", Block({2, 2, 32}, Bytes(15, 0)),
       [] { MakeImageFromMemblock(3, 2); }, 506},
      {"sizes overflow when multiplied", Block({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFF8}, Bytes(4, 0)),
       [] { MakeImageFromMemblock(3, 2); }, 506},
      {"65536 x 65536 x 4 wraps to 0", Block({65536, 65536, 32}, {}),
       [] { MakeImageFromMemblock(3, 2); }, 506},
      {"width 0", Block({0, 2, 32}, Bytes(16, 0)), [] { MakeImageFromMemblock(3, 2); }, 506},
      {"depth 0", Block({2, 2, 0}, Bytes(16, 0)), [] { MakeImageFromMemblock(3, 2); }, 506},
      {"depth 24: refused by the images", Block({2, 2, 24}, Bytes(16, 0)),
       [] { MakeImageFromMemblock(3, 2); }, 506},
      {"wider than a texture", Block({8192, 1, 16}, Bytes(16384, 0)),
       [] { MakeImageFromMemblock(3, 2); }, 506},
  };
  for (const auto& c : cases) {
    // Block 2 is removed each time, so cases with no bytes meet a missing block.
    if (MemblockExist(2)) DeleteMemblock(2);
    if (!c.block.empty()) Put(2, c.block);
    EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    // Image 3, block 9 and image 4 are rechecked after every case, so a refused call has changed
    // nothing.
    EXPECT_EQ(ImageBytes(3), image3) << c.what;
    EXPECT_EQ(Contents(9), Bytes(4, 0)) << c.what;
    EXPECT_EQ(ImageExist(4), 0) << c.what;
  }
}

TEST_F(Memblocks, TheScreenIsBitmapZero) {
  // A known frame: cleared to dark blue, with a 2 x 1 image pasted at (10, 20).
  Put(1, Block({2, 1, 32}, {0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0xFF}));
  MakeImageFromMemblock(1, 1);
  Sync();
  // Blue 128 is 0x000080 as a 24-bit colour.
  ClearDisplay(0, 0, 128);
  PasteImage(1, 10, 20);
  MakeMemblockFromBitmap(2, 0);
  ASSERT_EQ(*code_, 0);
  ASSERT_EQ(GetMemblockSize(2), 12 + 640 * 480 * 4);
  EXPECT_EQ(MemblockDword(2, 0), 640);
  EXPECT_EQ(MemblockDword(2, 4), 480);
  EXPECT_EQ(MemblockDword(2, 8), 32);
  auto pixel = [](int x, int y) { return MemblockDword(2, 12 + (y * 640 + x) * 4) & 0xFFFFFF; };
  EXPECT_EQ(pixel(10, 20), 0x112233);
  EXPECT_EQ(pixel(11, 20), 0x445566);
  // The pixel just past the pasted image and the last pixel keep the cleared colour.
  EXPECT_EQ(pixel(12, 20), 0x000080);
  EXPECT_EQ(pixel(639, 479), 0x000080);

  // Written back changed, the block is what the next frame shows.
  WriteMemblockDword(2, 12 + (100 * 640 + 300) * 4, 0xFF00FF00);
  // Bitmap 0 is written from the changed block; the Sync that follows presents it.
  MakeBitmapFromMemblock(0, 2);
  Sync();
  EXPECT_EQ(Presented(300, 100), 0x00FF00u);
  // The rest of the block, with the pasted image, is shown too.
  EXPECT_EQ(Presented(10, 20), 0x112233u);
  // A smaller picture goes to the top left.
  Put(3, Block({1, 1, 32}, {0, 0, 0xFF, 0xFF}));
  MakeBitmapFromMemblock(0, 3);
  Sync();
  EXPECT_EQ(Presented(0, 0), 0xFF0000u);
  EXPECT_EQ(*code_, 0);

  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"block range first", [] { MakeMemblockFromBitmap(258, -1); }, 5101},
      {"bitmap -1", [] { MakeMemblockFromBitmap(4, -1); }, 1001},
      {"bitmap 22000000", [] { MakeMemblockFromBitmap(4, 22000000); }, 1001},
      {"no bitmap 1", [] { MakeMemblockFromBitmap(4, 1); }, 1002},
      {"out: bitmap range first", [] { MakeBitmapFromMemblock(INT_MIN, 258); }, 1001},
      {"out: block range", [] { MakeBitmapFromMemblock(0, 258); }, 5101},
      {"out: block missing", [] { MakeBitmapFromMemblock(0, 4); }, 5103},
      {"out: bitmap 1", [] { MakeBitmapFromMemblock(1, 3); }, 1002},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
  EXPECT_EQ(MemblockExist(4), 0);
  // 15 pixel bytes for 2 × 2 at 32 bits, then an 8-bit depth: both give 1003.
  Put(3, Block({2, 2, 32}, Bytes(15, 0)));
  EXPECT_EQ(CodeOf([] { MakeBitmapFromMemblock(0, 3); }), 1003);
  Put(3, Block({1, 1, 8}, Bytes(1, 0)));
  EXPECT_EQ(CodeOf([] { MakeBitmapFromMemblock(0, 3); }), 1003);
}

// A sound block: the seven format fields, then the samples.
Bytes SoundBlock(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, const Bytes& samples) {
  // Bytes per frame: 1 channel at 16 bits gives 2, so 11025 Hz gives 22050 bytes a second.
  const std::uint32_t align = channels * bits / 8;
  Bytes b(28);
  // Tag 1, channels, rate, bytes a second, frame size, bits and a last 0, each stored as 32 bits.
  const std::uint32_t fields[7] = {1, channels, rate, rate * align, align, bits, 0};
  for (int i = 0; i < 7; ++i) memblock::StoreLe32(&b[static_cast<std::size_t>(i) * 4], fields[i]);
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

TEST_F(Memblocks, SoundsMakeBlocksAndBlocksMakeSoundsByteForByte) {
  Bytes ramp(400);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 5);
  // Mono 16-bit and stereo 8-bit, so channels, rate and bits each take two values.
  for (const Bytes& block : {SoundBlock(1, 11025, 16, ramp), SoundBlock(2, 22050, 8, ramp)}) {
    Put(1, block);
    MakeSoundFromMemblock(3, 1);
    ASSERT_EQ(SoundExist(3), 1);
    MakeMemblockFromSound(2, 3);
    EXPECT_EQ(Contents(2), block);  // 28 + exactly the sample bytes
    // A second round trip starts from the made block, so the result must not depend on the first
    // block.
    MakeSoundFromMemblock(4, 2);
    MakeMemblockFromSound(5, 4);
    EXPECT_EQ(Contents(5), block);
    ASSERT_EQ(*code_, 0);
  }
}

// One block's header against bytes written out by hand, both ways: the round trip above would
// pass a field read and written in the same wrong place. Stereo 16-bit at 8000 Hz makes every
// field different (tag 1, 2 channels, 8000 Hz, 32000 bytes a second, 4-byte frames, 16 bits).
TEST_F(Memblocks, SoundBlockHeaderIsTheWaveFormatFieldByField) {
  const Bytes blockHeader = {0x01, 0, 0, 0,  0x02, 0, 0, 0,  0x40, 0x1F, 0, 0,  0x00, 0x7D, 0, 0,
                             0x04, 0, 0, 0,  0x10, 0, 0, 0,  0x00, 0,    0, 0};
  // The 18-byte wave format: tag, channels and then 32-bit rate and bytes a second, then 16-bit
  // frame size, bits and extra size. 0x1F40 is 8000 and 0x7D00 is 32000.
  const Bytes waveFormat = {0x01, 0, 0x02, 0, 0x40, 0x1F, 0, 0, 0x00, 0x7D, 0, 0, 0x04, 0, 0x10, 0, 0, 0};
  Bytes samples(400);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7 + 3);

  // A WAV file of those samples, loaded as a sound, makes a block with that header.
  Bytes file = {'R', 'I', 'F', 'F', 0xB4, 0x01, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
  // The fmt chunk takes only the first 16 format bytes, without the extra size field.
  file.insert(file.end(), waveFormat.begin(), waveFormat.begin() + 16);
  file.insert(file.end(), {'d', 'a', 't', 'a', 0x90, 0x01, 0, 0});  // 400 bytes
  file.insert(file.end(), samples.begin(), samples.end());
  ASSERT_EQ(file.size(), 8u + 0x1B4);
  const std::string path = dir_ + "/by-hand.wav";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
  std::fclose(out);
  LoadSound(path.c_str(), 1);
  ASSERT_EQ(SoundExist(1), 1);
  MakeMemblockFromSound(1, 1);
  const Bytes made = Contents(1);
  ASSERT_EQ(made.size(), 28u + samples.size());
  EXPECT_EQ(Bytes(made.begin(), made.begin() + 28), blockHeader);
  EXPECT_EQ(Bytes(made.begin() + 28, made.end()), samples);

  // A block with that header makes a sound of that wave format and those samples.
  Bytes block = blockHeader;
  block.insert(block.end(), samples.begin(), samples.end());
  Put(2, block);
  MakeSoundFromMemblock(2, 2);
  ASSERT_EQ(SoundExist(2), 1);
  std::uint8_t format[18];
  std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
  // The 18-byte format and the sample bytes are filled in; the other outputs are not wanted.
  GetSoundData(2, format, &data, &bytes, nullptr, nullptr, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(format, format + 18), waveFormat);
  EXPECT_EQ(Bytes(data, data + bytes), samples);
  // The data pointer is handed back only after its bytes have been compared.
  GetSoundData(data);
  EXPECT_EQ(*code_, 0);
}

TEST_F(Memblocks, BadSoundConversionsChangeNothing) {
  const Bytes good = SoundBlock(1, 11025, 16, Bytes(64, 1));
  Put(1, good);
  MakeSoundFromMemblock(3, 1);
  MakeMemblock(9, 4);
  Bytes wideTag = good;
  // Byte 2 is the third byte of the 32-bit tag field.
  wideTag[2] = 1;  // format tag 65537
  const struct {
    const char* what;
    Bytes block;  // put into block 2 first; empty: no block 2
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"block out of range before sound", {}, [] { MakeMemblockFromSound(258, 0); }, 5101},
      {"sound 0", {}, [] { MakeMemblockFromSound(9, 0); }, 3001},
      {"sound 22000000", {}, [] { MakeMemblockFromSound(9, 22000000); }, 3001},
      {"sound missing", {}, [] { MakeMemblockFromSound(9, 4); }, 3004},
      {"sound out of range before block", {}, [] { MakeSoundFromMemblock(-1, 0); }, 3001},
      {"block out of range", {}, [] { MakeSoundFromMemblock(3, 0); }, 5101},
      {"block missing", {}, [] { MakeSoundFromMemblock(3, 2); }, 5103},
      {"shorter than a header", Bytes(27, 1), [] { MakeSoundFromMemblock(3, 2); }, 3002},
      {"0 channels", SoundBlock(0, 11025, 16, Bytes(8, 0)), [] { MakeSoundFromMemblock(3, 2); }, 3002},
      {"0 Hz", SoundBlock(1, 0, 16, Bytes(8, 0)), [] { MakeSoundFromMemblock(3, 2); }, 3002},
      {"a 16-bit field above 65535", wideTag, [] { MakeSoundFromMemblock(3, 2); }, 3002},
  };
  for (const auto& c : cases) {
    if (MemblockExist(2)) DeleteMemblock(2);
    if (!c.block.empty()) Put(2, c.block);
    EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    // Sound 3 must still convert to the good block after each refused call.
    MakeMemblockFromSound(8, 3);
    EXPECT_EQ(Contents(8), good) << c.what;
    EXPECT_EQ(Contents(9), Bytes(4, 0)) << c.what;
    EXPECT_EQ(SoundExist(4), 0) << c.what;
  }
}

TEST_F(Memblocks, MeshesAreNotBuiltIn) {
  MakeMemblock(1, 12);
  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"block range first", [] { MakeMemblockFromMesh(0, 0); }, 5101},
      {"mesh 0", [] { MakeMemblockFromMesh(2, 0); }, 7001},
      {"mesh 22000000", [] { MakeMemblockFromMesh(2, 22000000); }, 7001},
      {"no mesh data", [] { MakeMemblockFromMesh(1, 5); }, 7003},
      {"out: mesh range first", [] { MakeMeshFromMemblock(0, 0); }, 7001},
      {"out: block missing", [] { MakeMeshFromMemblock(5, 2); }, 5103},
      {"out: not available", [] { MakeMeshFromMemblock(5, 1); }, 116},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
  EXPECT_EQ(GetMemblockSize(1), 12);
  EXPECT_EQ(MemblockExist(2), 0);
}

TEST_F(Memblocks, ArraysAreElementsAnElementSizeAndACount) {
  const std::vector<std::int32_t> numbers = {1, -2, 0x01020304};
  MakeMemblock(1, 2);
  // Block 1 already exists with 2 bytes and is replaced by the 12 array bytes.
  FromArray(1, numbers.data(), sizeof(std::int32_t), numbers.size());
  EXPECT_EQ(GetMemblockSize(1), 12);
  EXPECT_EQ(MemblockDword(1, 4), -2);
  // Byte 8 is the low byte of 0x01020304, stored little-endian.
  EXPECT_EQ(MemblockByte(1, 8), 4);

  std::vector<std::int32_t> back(3, 0);
  ToArray(back.data(), sizeof(std::int32_t), back.size(), 1);
  EXPECT_EQ(back, numbers);
  // A longer array takes what the block holds; a shorter one no more than it holds itself.
  std::vector<std::int32_t> longer(5, 99);
  ToArray(longer.data(), sizeof(std::int32_t), longer.size(), 1);
  // Only the block's 12 bytes are written; the last two elements keep 99.
  EXPECT_EQ(longer, (std::vector<std::int32_t>{1, -2, 0x01020304, 99, 99}));
  std::vector<std::uint8_t> shorter(4, 0);
  ToArray(shorter.data(), 1, 2, 1);
  // Two 1-byte elements take the block's first two bytes, 01 and 00; the rest stay 0.
  EXPECT_EQ(shorter, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  // An array whose byte count is past a size_t still gets only the block's bytes.
  std::vector<std::uint8_t> huge(16, 0xAA);
  // Element size · 4 is past SIZE_MAX, yet exactly 12 bytes are written and the next byte keeps
  // 0xAA.
  ToArray(huge.data(), SIZE_MAX / 2, 4, 1);
  EXPECT_EQ(Bytes(huge.begin(), huge.begin() + 12), Contents(1));
  EXPECT_EQ(huge[12], 0xAA);
  EXPECT_EQ(*code_, 0);

  std::int32_t untouched[2] = {5, 6};
  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"into: block range", [] { FromArray(258, nullptr, 0, 0); }, 5101},
      {"into: no array", [] { MakeMemblockFromArray(2, nullptr); }, 109},
      {"into: no elements", [] { FromArray(2, nullptr, 4, 1); }, 109},
      {"into: element size 0", [&] { FromArray(2, numbers.data(), 0, 3); }, 53},
      {"into: count 0", [&] { FromArray(2, numbers.data(), 4, 0); }, 5106},
      {"into: more than a block holds",
       [&] { FromArray(2, numbers.data(), 1u << 20, 1u << 12); }, 5106},
      {"into: count x size wraps", [&] { FromArray(2, numbers.data(), 16, SIZE_MAX / 8); },
       5106},
      {"out: block range", [&] { ToArray(untouched, 4, 2, 0); }, 5101},
      {"out: no array", [] { MakeArrayFromMemblock(nullptr, 1); }, 109},
      {"out: no elements", [] { ToArray(nullptr, 4, 2, 1); }, 109},
      {"out: element size 0", [&] { ToArray(untouched, 0, 2, 1); }, 53},
      {"out: no block", [&] { ToArray(untouched, 4, 2, 2); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
  // None of the refused conversions made block 2.
  EXPECT_EQ(MemblockExist(2), 0);
  EXPECT_EQ(untouched[0], 5);
  EXPECT_EQ(untouched[1], 6);
}

}  // namespace
