// Typed file reads: a 1 MB file of dwords opened with OpenToRead and read back one ReadDword at a
// time, against the peers a programmer would write instead in the same run: one plain fread of
// the whole file, and an fread of each dword. A file of short lines read with ReadString against
// fgets likewise. Every run reads the file from the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/headless_bench.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"

namespace {

constexpr int kDwords = 1 << 18;  // 1 MB
constexpr int kLines = 1 << 15;   // of 11 bytes each, about 352 KB
std::string g_dwordFile, g_lineFile;

void Bytes(benchmark::State& state, const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

void BM_ReadDwordEach(benchmark::State& state) {
  for (auto _ : state) {
    OpenToRead(1, g_dwordFile.c_str());
    std::uint32_t sum = 0;
    for (int i = 0; i < kDwords; ++i) sum += static_cast<std::uint32_t>(ReadDword(1));
    CloseFile(1);
    benchmark::DoNotOptimize(sum);
  }
  Bytes(state, g_dwordFile);
}
BENCHMARK(BM_ReadDwordEach)->Unit(benchmark::kMicrosecond);

// The peer: the whole file in one fread, then summed from memory.
void BM_FreadWhole(benchmark::State& state) {
  std::vector<std::uint32_t> buffer(kDwords);
  for (auto _ : state) {
    std::FILE* f = std::fopen(g_dwordFile.c_str(), "rb");
    const std::size_t got = std::fread(buffer.data(), 4, kDwords, f);
    std::fclose(f);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < got; ++i) sum += buffer[i];
    benchmark::DoNotOptimize(sum);
  }
  Bytes(state, g_dwordFile);
}
BENCHMARK(BM_FreadWhole)->Unit(benchmark::kMicrosecond);

// The peer read as the typed reads are used: one fread per dword through stdio's buffer.
void BM_FreadEachDword(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(g_dwordFile.c_str(), "rb");
    std::uint32_t sum = 0, value = 0;
    for (int i = 0; i < kDwords; ++i) {
      if (std::fread(&value, 4, 1, f) != 1) break;
      sum += value;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  Bytes(state, g_dwordFile);
}
BENCHMARK(BM_FreadEachDword)->Unit(benchmark::kMicrosecond);

void BM_ReadStringEach(benchmark::State& state) {
  for (auto _ : state) {
    OpenToRead(1, g_lineFile.c_str());
    std::size_t length = 0;
    while (!FileEnd(1)) length += std::string(ReadString(1)).size();
    CloseFile(1);
    benchmark::DoNotOptimize(length);
  }
  Bytes(state, g_lineFile);
}
BENCHMARK(BM_ReadStringEach)->Unit(benchmark::kMicrosecond);

void BM_FgetsEach(benchmark::State& state) {
  char line[256];
  for (auto _ : state) {
    std::FILE* f = std::fopen(g_lineFile.c_str(), "rb");
    std::size_t length = 0;
    while (std::fgets(line, sizeof line, f)) length += std::string(line).size() - 1;
    std::fclose(f);
    benchmark::DoNotOptimize(length);
  }
  Bytes(state, g_lineFile);
}
BENCHMARK(BM_FgetsEach)->Unit(benchmark::kMicrosecond);

bool WriteInputs() {
  char folder[] = "/tmp/files-bench-XXXXXX";
  if (!::mkdtemp(folder)) return false;
  g_dwordFile = std::string(folder) + "/dwords.dat";
  g_lineFile = std::string(folder) + "/lines.txt";
  std::FILE* f = std::fopen(g_dwordFile.c_str(), "wb");
  if (!f) return false;
  for (std::uint32_t i = 0; i < kDwords; ++i) {
    const std::uint32_t v = i * 2654435761u;
    std::fwrite(&v, 4, 1, f);
  }
  std::fclose(f);
  f = std::fopen(g_lineFile.c_str(), "wb");
  if (!f) return false;
  for (int i = 0; i < kLines; ++i) std::fprintf(f, "PILOT %04d\n", i % 10000);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::RunOnHeadlessEngine(argc, argv, WriteInputs);
  std::remove(g_dwordFile.c_str());
  std::remove(g_lineFile.c_str());
  ::rmdir(g_dwordFile.substr(0, g_dwordFile.rfind('/')).c_str());
  return result;
}
