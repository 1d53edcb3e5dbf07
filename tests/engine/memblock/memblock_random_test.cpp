// Random operations with random arguments, extreme ones mixed in, against a plain model of the
// blocks: every code, every value read and every byte must agree. Run under the sanitizers it
// also shows that no argument reads or writes outside a block.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/memblock/memblock_module.h"
#include "engine/memblock/memblock_state.h"
#include "engine/tread.h"
#include "tests/engine/memblock/array_calls.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// More than this cannot be had, so huge sizes take the out-of-memory path.
constexpr std::size_t kMemoryLimit = 1 << 20;
void* LimitedMemory(std::size_t bytes, bool zeroed) {
  // Requests above the limit fail as if memory ran out, so a size such as INT_MAX gives code 5104
  // without a real allocation.
  return bytes > kMemoryLimit ? nullptr : memblock::AllocateFromHeap(bytes, zeroed);
}

struct Model {
  // Indexed directly by block number 1 to 257; index 0 is unused.
  bool exists[258] = {};
  Bytes data[258];

  static bool InRange(int n) { return n >= 1 && n <= 257; }
  // The code of a command on an existing block, then its position check.
  std::int32_t Check(int n, int position, int width) const {
    // Codes in the order the library checks: number range 5101, existence 5103, then position
    // 5105. Width 0 checks just the first two.
    if (!InRange(n)) return 5101;
    if (!exists[n]) return 5103;
    // Summed in long long, so a position near INT_MAX plus width 4 cannot wrap to a small value.
    if (position < 0 || static_cast<long long>(position) + width > static_cast<long long>(data[n].size()))
      return 5105;
    return 0;
  }
  std::uint32_t Load(int n, int position, int width) const {
    std::uint32_t v = 0;
    // Little-endian: bytes 0x34, 0x12 at the position give 0x1234.
    for (int i = width - 1; i >= 0; --i) v = v << 8 | data[n][static_cast<std::size_t>(position + i)];
    return v;
  }
  void Store(int n, int position, int width, std::uint32_t v) {
    // Keeps only the low width bytes of v, as the commands do with their values.
    for (int i = 0; i < width; ++i) data[n][static_cast<std::size_t>(position + i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

class RandomOperations : public testing::Test {
 protected:
  void SetUp() override {
    memblock::Constructor(nullptr);
    SetCoreErrorHolder(&code_);
    memblock::g_state.allocate = LimitedMemory;
  }
  void TearDown() override {
    memblock::g_state.allocate = memblock::AllocateFromHeap;
    memblock::Destructor();
    SetCoreErrorHolder(nullptr);
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  int Special() {
    // Edges of the number range (0, 1, 257, 258) and values whose sum with a width or count
    // overflows an int.
    static const int kSpecial[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 255, 256, 257, 258,
                                   INT_MAX - 3, INT_MAX - 2, INT_MAX};
    return kSpecial[Pick(0, static_cast<int>(std::size(kSpecial)) - 1)];
  }
  int Number() { return Chance(80) ? Pick(-2, 260) : Special(); }
  // Mostly blocks 1 to 8, so calls keep meeting blocks that earlier steps made.
  int Block() { return Chance(85) ? Pick(1, 8) : Number(); }
  int Position(int n) {
    // Positions from 3 before to 3 past the end, so both edges are crossed; out-of-range blocks
    // use 16.
    const int size = Model::InRange(n) ? static_cast<int>(model_.data[n].size()) : 16;
    return Chance(85) ? Pick(-3, size + 3) : Special();
  }
  // Mostly small sizes; otherwise an extreme value or one byte over the memory limit.
  int Size() { return Chance(85) ? Pick(1, 64) : (Chance(50) ? Special() : static_cast<int>(kMemoryLimit) + 1); }

  // A fixed seed makes every failure repeat at the same step.
  std::mt19937 rng_{20261212};
  std::int32_t code_ = 0;
  Model model_;
};

TEST_F(RandomOperations, AgreeWithAPlainModel) {
  for (int step = 0; step < 40000; ++step) {
    code_ = 0;
    std::int32_t want = 0;
    const int op = Pick(0, 11);
    const int n = Block();
    const int position = Position(n);
    const int value = Chance(50) ? Pick(-300, 70000) : Special();
    SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << " block " << n
                                    << " position " << position << " value " << value);
    switch (op) {
      case 0: {
        const int size = Size();
        // A make checks range first, then existence (5102) before the size, then size ≤ 0 (5106),
        // and only then the allocation (5104).
        want = !Model::InRange(n) ? 5101 : model_.exists[n] ? 5102 : size <= 0 ? 5106 : 0;
        if (!want && static_cast<std::size_t>(size) > kMemoryLimit) want = 5104;
        MakeMemblock(n, size);
        if (!want) {
          model_.exists[n] = true;
          model_.data[n].assign(static_cast<std::size_t>(size), 0);
        }
        break;
      }
      case 1:
        want = model_.Check(n, 0, 0);
        DeleteMemblock(n);
        if (!want) model_.exists[n] = false;
        break;
      case 2:
        want = Model::InRange(n) ? 0 : 5101;
        // An out-of-range number answers 0 and reports 5101; a missing one in range answers 0 with
        // no code.
        EXPECT_EQ(MemblockExist(n), !want && model_.exists[n] ? 1 : 0);
        break;
      case 3:
        want = model_.Check(n, 0, 0);
        EXPECT_EQ(GetMemblockSize(n), want ? 0 : static_cast<int>(model_.data[n].size()));
        EXPECT_EQ(GetMemblockPtr(n) != nullptr, !want);
        break;
      case 4:
      case 5:
      case 6: {
        const int width = op == 4 ? 1 : op == 5 ? 2 : 4;
        want = model_.Check(n, position, width);
        if (op == 4) WriteMemblockByte(n, position, value);
        if (op == 5) WriteMemblockWord(n, position, value);
        if (op == 6) WriteMemblockDword(n, position, value);
        // On failure the model is left alone, so the block must be unchanged too.
        if (!want) model_.Store(n, position, width, static_cast<std::uint32_t>(value));
        break;
      }
      case 7:
      case 8:
      case 9: {
        const int width = op == 7 ? 1 : op == 8 ? 2 : 4;
        want = model_.Check(n, position, width);
        // A failing read must return 0.
        const std::uint32_t expect = want ? 0 : model_.Load(n, position, width);
        const int got = op == 7 ? MemblockByte(n, position)
                        : op == 8 ? MemblockWord(n, position)
                                  : MemblockDword(n, position);
        EXPECT_EQ(static_cast<std::uint32_t>(got), expect);
        if (op == 9) {
          // The float read returns the same four bytes as the dword read.
          EXPECT_EQ(std::bit_cast<std::uint32_t>(MemblockFloat(n, position)), expect);
        }
        break;
      }
      case 10: {
        const int to = Block(), toPosition = Position(to);
        const int count = Chance(80) ? Pick(-2, 20) : Special();
        // Copies accept only blocks 1 to 255, although other commands accept 257.
        auto inCopy = [](int b) { return b >= 1 && b <= 255; };
        const long long fromSize = Model::InRange(n) ? static_cast<long long>(model_.data[n].size()) : 0;
        const long long toSize = Model::InRange(to) ? static_cast<long long>(model_.data[to].size()) : 0;
        // Order: source range, source existence, then destination range and existence.
        want = !inCopy(n) ? 5101 : !model_.exists[n] ? 5103 : !inCopy(to) ? 5101
             : !model_.exists[to] ? 5103 : 0;
        // Each position must lie inside its block even when count is 0, and both ends of the range
        // must fit.
        if (!want && (count < 0 || position < 0 || position >= fromSize || toPosition < 0 ||
                      toPosition >= toSize || position + static_cast<long long>(count) > fromSize ||
                      toPosition + static_cast<long long>(count) > toSize))
          want = 5105;
        CopyMemblock(n, to, position, toPosition, count);
        if (!want) {
          // The source is copied first, so an overlapping copy within one block behaves as if
          // through a buffer.
          const Bytes source = model_.data[n];
          std::copy_n(source.begin() + position, count, model_.data[to].begin() + toPosition);
        }
        break;
      }
      case 11: {
        // Arrays of random length through both conversions.
        Bytes array(static_cast<std::size_t>(Pick(0, 40)));
        for (auto& b : array) b = static_cast<std::uint8_t>(Pick(0, 255));
        const std::size_t elementSize = static_cast<std::size_t>(Pick(0, 4));
        // Count is the whole elements in the bytes: 40 bytes of element size 3 give 13, with one
        // byte left over; element size 0 keeps the byte count.
        const std::size_t count = elementSize ? array.size() / elementSize : array.size();
        const bool into = Chance(50);
        // Codes checked after range: empty array, which passes no element pointer (109), then
        // element size 0 (53).
        want = !Model::InRange(n) ? 5101 : array.empty() ? 109 : elementSize == 0 ? 53 : 0;
        void* elements = array.empty() ? nullptr : array.data();
        if (into) {
          // A count of 0, such as 2 bytes of element size 4, gives 5106.
          if (!want && count == 0) want = 5106;
          FromArray(n, elements, elementSize, count);
          if (!want) {
            model_.exists[n] = true;
            // The new block holds count·elementSize bytes, dropping any partial element.
            model_.data[n].assign(array.begin(), array.begin() + static_cast<long>(count * elementSize));
          }
        } else {
          Bytes expect = array;
          if (!want && model_.exists[n]) {
            // Copies at most what the block holds and the array asks for; a missing block leaves
            // the array as it was, with no code.
            const std::size_t copied = std::min(count * elementSize, model_.data[n].size());
            std::copy_n(model_.data[n].begin(), copied, expect.begin());
          }
          ToArray(elements, elementSize, count, n);
          EXPECT_EQ(array, expect);
        }
        break;
      }
    }
    // Every step's code must match, 0 included.
    ASSERT_EQ(code_, want);
  }
  // Finally every block in range must exist exactly as in the model, byte for byte.
  for (int n = 1; n <= 257; ++n) {
    ASSERT_EQ(MemblockExist(n), model_.exists[n] ? 1 : 0) << n;
    if (model_.exists[n]) {
      const std::uint8_t* p = GetMemblockPtr(n);
      EXPECT_EQ(Bytes(p, p + GetMemblockSize(n)), model_.data[n]) << n;
    }
  }
}

}  // namespace
