/*
 * Mixes every playing buffer voice and stream into a stereo float accumulator, one block at a
 * time, then converts it to the output format. render() splits a request into blocks, lets short
 * streams refill outside the mutex, then mixes each block under it. Buffer voices read shared
 * sample memory at a 32.32 fixed-point position. Streams read a ring at a double phase and consume
 * what they pass.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/gain.h"

namespace audio {
namespace {

// The low 32 bits of a position are the fraction of a frame; kFracScale maps them to 0..1, so
// 0x80000000 gives 0.5.
constexpr double kFixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr float kFracScale = 1.0f / 4294967296.0f;

// 8-bit samples are unsigned around 128: 0 decodes to -1, 255 to 0.9921875.
inline float Decode(std::uint8_t s) { return (static_cast<int>(s) - 128) * (1.0f / 128.0f); }
inline float Decode(std::int16_t s) { return s * (1.0f / 32768.0f); }

// Mixes one voice with linear interpolation between neighbouring frames. Returns the new
// position; sets ended when a one-shot voice ran off its end.
template <typename T, int C>
std::uint64_t MixFrames(const std::uint8_t* bytes, std::uint64_t frames, bool looping,
                        std::uint64_t pos, std::uint64_t step, float gl, float gr, float* acc,
                        std::size_t count, bool& ended) {
  const T* s = reinterpret_cast<const T*>(bytes);
  // The modulo wraps a looping voice even when one step is longer than the whole sound.
  const std::uint64_t end = frames << 32;
  const std::uint64_t last = frames - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (pos >= end) {
      if (!looping) {
        ended = true;
        return 0;
      }
      pos %= end;
    }
    const std::uint64_t idx = pos >> 32;
    // At the last frame a looping voice interpolates toward frame 0; a one-shot voice holds its
    // last frame.
    const std::uint64_t next = idx < last ? idx + 1 : (looping ? 0 : idx);
    const float f = static_cast<float>(pos & 0xFFFFFFFFu) * kFracScale;
    if constexpr (C == 1) {
      const float a = Decode(s[idx]);
      const float v = a + (Decode(s[next]) - a) * f;
      acc[2 * i] += v * gl;
      acc[2 * i + 1] += v * gr;
    } else {
      const float al = Decode(s[2 * idx]);
      const float ar = Decode(s[2 * idx + 1]);
      acc[2 * i] += (al + (Decode(s[2 * next]) - al) * f) * gl;
      acc[2 * i + 1] += (ar + (Decode(s[2 * next + 1]) - ar) * f) * gr;
    }
    pos += step;
  }
  return pos;
}

}  // namespace

// The accumulator is stereo whatever the output's channel count.
Mixer::Mixer(std::uint32_t frames) : blockFrames(frames), accumulator_(2u * frames, 0.0f) {}

void Mixer::add(VoiceState* voice) {
  std::lock_guard lock(mutex);
  voices.push_back(voice);
  voice->registered = true;
}

void Mixer::remove(VoiceState* voice) {
  std::lock_guard lock(mutex);
  // Swap with the last entry and pop, so removal does not keep the list's order.
  auto it = std::find(voices.begin(), voices.end(), voice);
  if (it != voices.end()) {
    *it = voices.back();
    voices.pop_back();
  }
  voice->registered = false;
}

void Mixer::add(StreamState* stream) {
  std::lock_guard lock(mutex);
  streams.push_back(stream);
  stream->registered = true;
}

void Mixer::remove(StreamState* stream) {
  std::lock_guard lock(mutex);
  auto it = std::find(streams.begin(), streams.end(), stream);
  if (it != streams.end()) {
    *it = streams.back();
    streams.pop_back();
  }
  stream->registered = false;
}

double Mixer::stepOf(const VoiceState& voice) const {
  // A 44100 Hz voice on a 22050 Hz output advances 2.0 source frames per output frame.
  const double rate = voice.frequency ? voice.frequency : voice.format.samplesPerSec;
  return rate / output.samplesPerSec;
}

void Mixer::render(void* out, std::size_t frames) {
  auto* dst = static_cast<std::uint8_t*>(out);
  const std::size_t outFrameBytes = output.blockAlign;
  while (frames > 0) {
    // Blocks fit the accumulator: 600 frames with blockFrames 256 mix as 256, 256 and 88.
    const std::size_t n = std::min<std::size_t>(frames, blockFrames);
    refillShortStreams(n);
    std::lock_guard lock(mutex);
    float* acc = accumulator_.data();
    std::fill(acc, acc + 2 * n, 0.0f);
    mixBlock(acc, n);
    convert(acc, n, dst);
    dst += n * outFrameBytes;
    frames -= n;
  }
}

void Mixer::refillShortStreams(std::size_t frames) {
  // Copies are gathered under the lock and called only after it is released.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex);
    for (StreamState* s : streams) {
      if (!s->refill || !s->playing || s->endOfStream.load(std::memory_order_acquire)) continue;
      const double step = s->rate * s->sampleRate / output.samplesPerSec;
      // At step 1 and phase 0, a 256-frame block asks for 258 queued frames, covering the
      // interpolation neighbour with margin.
      const double needed = s->phase + step * static_cast<double>(frames) + 2.0;
      if (static_cast<double>(s->ring.readableFrames()) < needed) due.push_back(s->refill);
    }
  }
  // The refill writes into the ring, which takes no lock; it may also stop or end the stream.
  for (const auto& refill : due) refill();
}

void Mixer::mixBlock(float* acc, std::size_t frames) {
  for (VoiceState* v : voices) {
    if (v->playing && !v->lost) mixVoice(*v, acc, frames);
  }
  for (StreamState* s : streams) {
    if (s->playing) mixStream(*s, acc, frames);
  }
}

void Mixer::mixVoice(VoiceState& v, float* acc, std::size_t frames) {
  float gl = 1.0f, gr = 1.0f;
  double pitch = 1.0;
  // 0x10 is caps::Ctrl3D: a 3D voice takes its gains and pitch from place() with the active
  // listener, and its pan is ignored.
  if (v.flags & 0x10u) {  // 3D buffer
    const Placement p = place(v.active3D, listenerActive);
    gl = p.gain.left;
    gr = p.gain.right;
    pitch = p.pitch;
  } else {
    const StereoGain pan = gainsFromPan(v.pan);
    gl = pan.left;
    gr = pan.right;
  }
  const float volume = gainFromLevel(v.volume);
  gl *= volume;
  gr *= volume;
  // Pitch scales the step before the truncating conversion to 32.32: a step of 0.5 becomes 2^31.
  const auto step = static_cast<std::uint64_t>(stepOf(v) * pitch * kFixedOne);

  bool ended = false;
  if (v.memory->locks > 0) {
    // Being written: silent, but time goes on.
    const std::uint64_t end = std::uint64_t{v.frames} << 32;
    // At step 2.0, 256 output frames move 512 frames, so a 1000-frame one-shot voice at frame 600
    // ends in this block.
    std::uint64_t pos = v.position + step * frames;
    if (pos >= end) {
      if (v.looping) {
        pos %= end;
      } else {
        ended = true;
      }
    }
    v.position = ended ? 0 : pos;
  } else {
    const std::uint8_t* bytes = v.memory->bytes.data();
    const bool eight = v.format.bitsPerSample == 8;
    const bool mono = v.format.channels == 1;
    // Any width other than 8 bits is read as 16-bit, any channel count other than 1 as interleaved
    // stereo.
    auto mix = eight ? (mono ? MixFrames<std::uint8_t, 1> : MixFrames<std::uint8_t, 2>)
                     : (mono ? MixFrames<std::int16_t, 1> : MixFrames<std::int16_t, 2>);
    v.position = mix(bytes, v.frames, v.looping, v.position, step, gl, gr, acc, frames, ended);
  }
  // A finished one-shot voice rewinds to 0, so the next play starts from the beginning.
  if (ended) {
    v.playing = false;
    v.looping = false;
    v.position = 0;
  }
}

void Mixer::mixStream(StreamState& s, float* acc, std::size_t frames) {
  const std::size_t channels = s.ring.channels();
  const std::size_t avail = s.ring.readableFrames();
  const bool eos = s.endOfStream.load(std::memory_order_acquire);
  const float volume = gainFromLevel(s.volume);
  const double step = s.rate * s.sampleRate / output.samplesPerSec;
  double p = s.phase;
  bool underrun = false;
  for (std::size_t i = 0; i < frames; ++i) {
    // idx and next are offsets from the ring's read position, not absolute frame numbers.
    const auto idx = static_cast<std::size_t>(p);
    std::size_t next = idx + 1;
    if (next >= avail) {
      // The last queued frame plays only once nothing more can follow it.
      if (!(eos && idx < avail)) {
        // The rest of the block gets nothing from this stream, and the underrun counts once per
        // block.
        underrun = !eos;
        break;
      }
      next = idx;
    }
    const auto f = static_cast<float>(p - static_cast<double>(idx));
    const float l0 = s.ring.peek(idx, 0), l1 = s.ring.peek(next, 0);
    const float left = (l0 + (l1 - l0) * f) * volume;
    float right = left;
    if (channels > 1) {
      const float r0 = s.ring.peek(idx, 1), r1 = s.ring.peek(next, 1);
      right = (r0 + (r1 - r0) * f) * volume;
    }
    acc[2 * i] += left;
    acc[2 * i + 1] += right;
    p += step;
  }
  // Frames wholly behind the position are done with; an underrun waits where it stopped, so
  // the stream goes on from the same sample once data arrives (the gap is plain silence).
  const auto whole = std::min<std::size_t>(static_cast<std::size_t>(p), avail);
  // At step 0.5 from phase 0, a 256-frame block ends at p = 128.0: 128 frames are consumed and the
  // phase is 0.
  s.ring.consume(whole);
  s.framesPlayed += whole;
  s.phase = std::min(p - static_cast<double>(whole), 1.0);
  // A leftover of a whole frame, when the block stopped beyond the queued frames, restarts at 0.
  if (s.phase >= 1.0) s.phase = 0.0;
  if (underrun) ++s.underruns;
}

void Mixer::convert(const float* acc, std::size_t frames, std::uint8_t* out) const {
  const bool stereo = output.channels == 2;
  if (output.bitsPerSample == 16) {
    auto* o = reinterpret_cast<std::int16_t*>(out);
    // Values are scaled, clamped and rounded: 1.2 clips to 32767, 0.5 becomes 16384.
    auto clip = [](float v) {
      const float s = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
      return static_cast<std::int16_t>(std::lrint(s));
    };
    if (stereo) {
      for (std::size_t i = 0; i < 2 * frames; ++i) o[i] = clip(acc[i]);
    } else {
      for (std::size_t i = 0; i < frames; ++i) o[i] = clip(0.5f * (acc[2 * i] + acc[2 * i + 1]));
    }
  } else {
    // -1.0 gives 0 and 0 gives 128.
    auto clip = [](float v) {
      const float s = std::clamp(v * 128.0f, -128.0f, 127.0f);
      return static_cast<std::uint8_t>(std::lrint(s) + 128);
    };
    if (stereo) {
      for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = clip(acc[i]);
    } else {
      for (std::size_t i = 0; i < frames; ++i)
        out[i] = clip(0.5f * (acc[2 * i] + acc[2 * i + 1]));
    }
  }
}

}  // namespace audio
