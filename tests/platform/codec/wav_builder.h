// Builds RIFF/WAVE byte images chunk by chunk, so each test shows the layout it checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

class WavBuilder {
 public:
  explicit WavBuilder(const char* form = "WAVE", const char* riff = "RIFF")
      : form_(form), riff_(riff) {}

  // A chunk with its declared size; the body may be shorter (a lie) and odd sizes get a pad
  // byte unless pad is false.
  WavBuilder& Chunk(const char* id, std::vector<std::uint8_t> body, bool pad = true) {
    return ChunkDeclared(id, static_cast<std::uint32_t>(body.size()), body, pad);
  }
  WavBuilder& ChunkDeclared(const char* id, std::uint32_t declared,
                            const std::vector<std::uint8_t>& body, bool pad = true) {
    Id(body_, id);
    U32(body_, declared);
    body_.insert(body_.end(), body.begin(), body.end());
    if (pad && (body.size() & 1u)) body_.push_back(0);
    return *this;
  }
  // A 16-byte PCM "fmt " body.
  static std::vector<std::uint8_t> PcmFmt(std::uint16_t channels, std::uint32_t rate,
                                          std::uint16_t bits) {
    return Fmt(1, channels, rate, bits, static_cast<std::uint16_t>(channels * bits / 8));
  }
  static std::vector<std::uint8_t> Fmt(std::uint16_t tag, std::uint16_t channels,
                                       std::uint32_t rate, std::uint16_t bits,
                                       std::uint16_t blockAlign) {
    std::vector<std::uint8_t> f;
    U16(f, tag);
    U16(f, channels);
    U32(f, rate);
    U32(f, rate * blockAlign);
    U16(f, blockAlign);
    U16(f, bits);
    return f;
  }

  std::vector<std::uint8_t> bytes(std::uint32_t riffSizeDelta = 0) const {
    std::vector<std::uint8_t> out;
    Id(out, riff_.c_str());
    U32(out, static_cast<std::uint32_t>(4 + body_.size()) + riffSizeDelta);
    Id(out, form_.c_str());
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

  static void U16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
  }
  static void U32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
  }
  static void Id(std::vector<std::uint8_t>& v, const char* id) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(id[i]));
  }

 private:
  std::string form_;
  std::string riff_;
  std::vector<std::uint8_t> body_;
};

}  // namespace codec_test
