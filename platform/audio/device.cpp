/*
 * Implements a buffer-style sound device on one shared Mixer: Device makes static buffers, their
 * duplicates and streaming voices, registers each voice's state with the mixer, and on the desktop
 * hands the mixer to an SDL audio device whose callback pulls blocks from it. The handles keep no
 * sound data of their own; each refers to the mixer or the device and changes shared state under
 * the mixer's mutex. Headless, nothing plays by itself and render() must be called to pull frames.
 * 3D settings are kept twice, pending and active, and deferred changes reach the active copy only
 * through commitDeferredSettings.
 */
#include "platform/audio/device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/audio/mixer.h"
#include "platform/quiet_stderr.h"

namespace audio {
namespace {

using Lock = std::lock_guard<std::mutex>;

// Rejects NaN and infinite coordinates so no 3D setter stores them.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A buffer format must be PCM, mono or stereo, 8- or 16-bit, with blockAlign equal to one whole
// frame (stereo 16-bit: 4 bytes) and a rate between kFrequencyMin and kFrequencyMax.
bool PlayableFormat(const codec::WaveFormat& f) {
  return f.formatTag == codec::tag::Pcm && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kFrequencyMin &&
         f.samplesPerSec <= kFrequencyMax;
}

// The output format adds a narrower rate range, 8000 to 96000 Hz, on top of the buffer rules.
bool UsableOutputFormat(const codec::WaveFormat& f) {
  return PlayableFormat(f) && f.samplesPerSec >= 8000 && f.samplesPerSec <= 96000;
}

// SDL asks for len bytes; dividing by the output frame size gives the frame count to render, which
// holds because the device is always opened with exactly mixer->output.
void SdlCallback(void* user, Uint8* stream, int len) {
  auto* mixer = static_cast<Mixer*>(user);
  const std::size_t frameBytes = mixer->output.blockAlign;
  mixer->render(stream, static_cast<std::size_t>(len) / frameBytes);
}

}  // namespace

// ---- Device -----------------------------------------------------------------------------

std::unique_ptr<Device> Device::create(const DeviceOptions& options, Result* why) {
  // Every failure reports its Result through why when given and returns an empty pointer.
  auto fail = [&](Result r) {
    if (why) *why = r;
    return std::unique_ptr<Device>();
  };
  // blockFrames is checked before anything is made; it becomes both the mixer's block length and
  // SDL's callback size.
  if (options.blockFrames < 16 || options.blockFrames > 16384) return fail(Result::InvalidParam);
  std::unique_ptr<Device> device(new Device());
  device->backend_ = options.backend;
  device->blockFrames_ = options.blockFrames;
  device->mixer_ = std::make_shared<Mixer>(options.blockFrames);
  if (options.backend == Backend::Desktop) {
    // A machine without a sound card makes the audio libraries talk; the failure is ours to tell.
    platform::QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(Result::NoDriver);
    if (!device->openSdl(device->mixer_->output)) {
      // The subsystem is quit here because the device, freed as this function returns, will not do
      // it once its backend reads Headless.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      device->backend_ = Backend::Headless;  // nothing for the destructor to close
      return fail(Result::NoDriver);
    }
  }
  if (why) *why = Result::Ok;
  return device;
}

// Only a desktop device holds an SDL device and the audio subsystem; the device is closed before
// the subsystem is quit.
Device::~Device() {
  if (backend_ == Backend::Desktop) {
    closeSdl();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool Device::openSdl(const codec::WaveFormat& format) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.samplesPerSec);
  // AUDIO_S16SYS is signed 16-bit in native byte order; 8-bit PCM is unsigned, hence AUDIO_U8.
  want.format = format.bitsPerSample == 16 ? AUDIO_S16SYS : AUDIO_U8;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = static_cast<Uint16>(blockFrames_);
  want.callback = SdlCallback;
  // The callback gets the raw Mixer pointer; mixer_ keeps the mixer alive, and the destructor body
  // closes the SDL device before the members are released.
  want.userdata = mixer_.get();
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the callback always
  // receives blocks of exactly this format and length.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return false;
  sdlDevice_ = id;
  // SDL opens devices paused; unpausing starts the callbacks.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void Device::closeSdl() {
  if (sdlDevice_ != 0) SDL_CloseAudioDevice(sdlDevice_);
  sdlDevice_ = 0;
}

Result Device::setCooperativeLevel(void*, Cooperation level) {
  // The window handle is ignored; any level but Normal permits applyOutputFormat.
  cooperative_ = level != Cooperation::Normal;
  return Result::Ok;
}

Result Device::createPrimaryBuffer(std::uint32_t flags, std::unique_ptr<PrimaryBuffer>& out) {
  // Only a request carrying the PrimaryBuffer flag gets one; each call makes a new handle onto the
  // same device.
  if (!(flags & caps::PrimaryBuffer)) return Result::InvalidParam;
  out.reset(new PrimaryBuffer(this, flags));
  return Result::Ok;
}

codec::WaveFormat Device::outputFormat() const {
  Lock lock(mixer_->mutex);
  return mixer_->output;
}

Result Device::applyOutputFormat(const codec::WaveFormat& format) {
  if (!cooperative_) return Result::InvalidCall;
  if (!UsableOutputFormat(format)) return Result::BadFormat;
  // The format is rebuilt from its channels, rate and bits alone, and an unchanged result returns
  // Ok without touching the device.
  codec::WaveFormat clean = codec::WaveFormat::pcm(format.channels, format.samplesPerSec,
                                                   format.bitsPerSample);
  const codec::WaveFormat old = outputFormat();
  if (old == clean) return Result::Ok;
  if (backend_ == Backend::Desktop) {
    // The SDL device is closed before the mixer's format changes, so no callback runs with a frame
    // size that does not match the output.
    closeSdl();
    {
      Lock lock(mixer_->mutex);
      mixer_->output = clean;
    }
    // If the new format cannot open, the old one is put back and opened again, and the call
    // reports NoDriver.
    if (!openSdl(clean)) {
      {
        Lock lock(mixer_->mutex);
        mixer_->output = old;
      }
      openSdl(old);
      return Result::NoDriver;
    }
    return Result::Ok;
  }
  // Headless, the new format is only stored in the mixer.
  Lock lock(mixer_->mutex);
  mixer_->output = clean;
  return Result::Ok;
}

Result Device::createBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out) {
  out.reset();
  if (desc.flags & caps::PrimaryBuffer) return Result::InvalidParam;
  if (!desc.format) return Result::InvalidParam;
  if (!PlayableFormat(*desc.format)) return Result::BadFormat;
  // A 3D buffer must be mono and may not also ask for pan control.
  const bool is3D = desc.flags & caps::Ctrl3D;
  if (is3D && (desc.format->channels != 1 || (desc.flags & caps::CtrlPan)))
    return Result::InvalidParam;
  if (desc.bytes < kMinBufferBytes || desc.bytes > kMaxBufferBytes) return Result::InvalidParam;
  const std::uint32_t frameBytes = desc.format->blockAlign;
  // Bytes past the last whole frame stay in the memory but are not counted: 1001 bytes of 16-bit
  // stereo give 250 frames.
  const std::uint32_t frames = desc.bytes / frameBytes;
  if (frames == 0) return Result::InvalidParam;

  auto voice = std::make_shared<VoiceState>();
  // An allocation failure becomes OutOfMemory; the memory starts as silence, 0x80 for unsigned
  // 8-bit and 0 for 16-bit.
  try {
    voice->memory = std::make_shared<SampleMemory>();
    voice->memory->bytes.assign(desc.bytes, desc.format->bitsPerSample == 8 ? 0x80 : 0x00);
  } catch (const std::bad_alloc&) {
    return Result::OutOfMemory;
  }
  voice->format = *desc.format;
  voice->format.extra.clear();
  voice->flags = desc.flags;
  voice->bytes = desc.bytes;
  voice->frames = frames;
  voice->frameBytes = frameBytes;
  // The mixer keeps a raw pointer to the state; ~Buffer removes it again.
  mixer_->add(voice.get());
  out.reset(new Buffer(mixer_, std::move(voice)));
  return Result::Ok;
}

Result Device::duplicateBuffer(const Buffer& source, std::unique_ptr<Buffer>& out) {
  out.reset();
  // The duplicate shares the source's sample memory and its lock count but copies the settings
  // into its own state; playing, looping, lost and position are not copied and keep the VoiceState
  // defaults.
  auto voice = std::make_shared<VoiceState>();
  {
    Lock lock(mixer_->mutex);
    const VoiceState& s = *source.voice_;
    voice->memory = s.memory;
    voice->format = s.format;
    voice->flags = s.flags;
    voice->bytes = s.bytes;
    voice->frames = s.frames;
    voice->frameBytes = s.frameBytes;
    voice->volume = s.volume;
    voice->pan = s.pan;
    voice->frequency = s.frequency;
    voice->active3D = s.active3D;
    voice->pending3D = s.pending3D;
  }
  mixer_->add(voice.get());
  out.reset(new Buffer(mixer_, std::move(voice)));
  return Result::Ok;
}

Result Device::createStream(std::uint32_t channels, std::uint32_t sampleRate,
                            std::uint32_t capacityFrames, std::unique_ptr<StreamVoice>& out) {
  out.reset();
  // Accepted: 1 or 2 channels, 1000 to 192000 Hz, 16 to 2^22 frames of capacity; an allocation
  // failure becomes OutOfMemory.
  if (channels < 1 || channels > 2 || sampleRate < 1000 || sampleRate > 192000 ||
      capacityFrames < 16 || capacityFrames > (1u << 22))
    return Result::InvalidParam;
  std::shared_ptr<StreamState> state;
  try {
    state = std::make_shared<StreamState>(channels, sampleRate, capacityFrames);
  } catch (const std::bad_alloc&) {
    return Result::OutOfMemory;
  }
  mixer_->add(state.get());
  out.reset(new StreamVoice(mixer_, std::move(state)));
  return Result::Ok;
}

bool Device::render(void* out, std::size_t frames) {
  // Only a headless device renders on request; on the desktop the SDL callback drives the mixer
  // and this returns false.
  if (backend_ != Backend::Headless || !out) return false;
  mixer_->render(out, frames);
  return true;
}

// Every registered voice is marked lost and stopped; lock and play then return BufferLost until
// restore() is called.
void Device::loseBuffers() {
  Lock lock(mixer_->mutex);
  for (VoiceState* v : mixer_->voices) {
    v->lost = true;
    v->playing = false;
    v->looping = false;
  }
}

// ---- PrimaryBuffer ----------------------------------------------------------------------

Result PrimaryBuffer::setFormat(const codec::WaveFormat& format) {
  return device_->applyOutputFormat(format);
}

codec::WaveFormat PrimaryBuffer::format() const { return device_->outputFormat(); }

std::shared_ptr<Listener> PrimaryBuffer::queryListener() {
  if (!(flags_ & caps::Ctrl3D)) return nullptr;
  // The listener is made on the first request and shared by every later one; a primary buffer
  // without Ctrl3D gets none.
  if (!device_->listener_) device_->listener_.reset(new Listener(device_->mixer_));
  return device_->listener_;
}

// ---- Buffer -----------------------------------------------------------------------------

Buffer::Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<VoiceState> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

// Unregistering stops the mixer from reading the voice; duplicates and 3D handles keep their own
// hold on the shared state.
Buffer::~Buffer() { mixer_->remove(voice_.get()); }

std::uint32_t Buffer::bytes() const { return voice_->bytes; }
std::uint32_t Buffer::flags() const { return voice_->flags; }
const codec::WaveFormat& Buffer::format() const { return voice_->format; }

Result Buffer::lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& out, bool entire) {
  out = LockedRegion{};
  audio::Lock lock(mixer_->mutex);
  VoiceState& v = *voice_;
  if (v.lost) return Result::BufferLost;
  // entire takes the whole buffer from offset 0, whatever was passed.
  if (entire) {
    offset = 0;
    bytes = v.bytes;
  }
  if (offset >= v.bytes || bytes == 0 || bytes > v.bytes) return Result::InvalidParam;
  std::uint8_t* base = v.memory->bytes.data();
  out.first = base + offset;
  // A region running past the end wraps to the start: in a 1000-byte buffer, offset 900 and 300
  // bytes give 100 bytes at 900 and 200 at the start.
  out.firstBytes = std::min(bytes, v.bytes - offset);
  if (out.firstBytes < bytes) {
    out.second = base;
    out.secondBytes = bytes - out.firstBytes;
  }
  // The lock count sits in the shared memory, so locks on a duplicate count together with the
  // original's.
  ++v.memory->locks;
  return Result::Ok;
}

Result Buffer::unlock(const LockedRegion& region) {
  audio::Lock lock(mixer_->mutex);
  SampleMemory& m = *voice_->memory;
  const std::uint8_t* base = m.bytes.data();
  // A lock must be outstanding and the region's first pointer must lie inside the sample memory;
  // otherwise InvalidCall.
  if (m.locks == 0 || region.first < base || region.first >= base + m.bytes.size())
    return Result::InvalidCall;
  --m.locks;
  return Result::Ok;
}

Result Buffer::play(std::uint32_t flags) {
  audio::Lock lock(mixer_->mutex);
  if (voice_->lost) return Result::BufferLost;
  voice_->playing = true;
  // Each play call sets looping anew, so playing without the flag turns looping off.
  voice_->looping = (flags & kPlayLooping) != 0;
  return Result::Ok;
}

Result Buffer::stop() {
  audio::Lock lock(mixer_->mutex);
  voice_->playing = false;
  return Result::Ok;
}

Result Buffer::setCurrentPosition(std::uint32_t bytes) {
  audio::Lock lock(mixer_->mutex);
  VoiceState& v = *voice_;
  if (bytes >= v.bytes) return Result::InvalidParam;
  // The position keeps the frame in the high 32 bits with a fraction below; a byte offset is
  // rounded down to its frame, so byte 1001 with 4-byte frames becomes frame 250 with no fraction.
  v.position = std::uint64_t{bytes / v.frameBytes} << 32;
  return Result::Ok;
}

Result Buffer::getCurrentPosition(std::uint32_t* play, std::uint32_t* write) const {
  audio::Lock lock(mixer_->mutex);
  const VoiceState& v = *voice_;
  const std::uint64_t frame = (v.position >> 32) % v.frames;
  std::uint64_t writeFrame = frame;
  if (v.playing) {
    // While playing, the write cursor leads by the mixer's step for this voice times one block,
    // rounded up: a step of 0.5 with 1024-frame blocks puts it 512 frames ahead, wrapping at the
    // end.
    const auto lead = static_cast<std::uint64_t>(std::ceil(mixer_->stepOf(v) * mixer_->blockFrames));
    writeFrame = (frame + lead) % v.frames;
  }
  if (play) *play = static_cast<std::uint32_t>(frame * v.frameBytes);
  if (write) *write = static_cast<std::uint32_t>(writeFrame * v.frameBytes);
  return Result::Ok;
}

std::uint32_t Buffer::status() const {
  audio::Lock lock(mixer_->mutex);
  std::uint32_t s = 0;
  if (voice_->playing) s |= status::Playing;
  // Looping is reported only while playing.
  if (voice_->playing && voice_->looping) s |= status::Looping;
  if (voice_->lost) s |= status::BufferLost;
  return s;
}

Result Buffer::restore() {
  audio::Lock lock(mixer_->mutex);
  VoiceState& v = *voice_;
  if (!v.lost) return Result::Ok;
  // Restoring refills the memory with silence and rewinds, so the samples must be written again; a
  // buffer that is not lost is left as it is.
  std::fill(v.memory->bytes.begin(), v.memory->bytes.end(),
            v.format.bitsPerSample == 8 ? std::uint8_t{0x80} : std::uint8_t{0});
  v.lost = false;
  v.position = 0;
  return Result::Ok;
}

Result Buffer::setVolume(std::int32_t hundredths) {
  // Each control needs its caps flag from creation; without it the call is InvalidCall before any
  // range check.
  if (!(voice_->flags & caps::CtrlVolume)) return Result::InvalidCall;
  if (hundredths < kVolumeMin || hundredths > kVolumeMax) return Result::InvalidParam;
  audio::Lock lock(mixer_->mutex);
  voice_->volume = hundredths;
  return Result::Ok;
}

Result Buffer::getVolume(std::int32_t& hundredths) const {
  if (!(voice_->flags & caps::CtrlVolume)) return Result::InvalidCall;
  audio::Lock lock(mixer_->mutex);
  hundredths = voice_->volume;
  return Result::Ok;
}

Result Buffer::setPan(std::int32_t pan) {
  if (!(voice_->flags & caps::CtrlPan)) return Result::InvalidCall;
  if (pan < kPanLeft || pan > kPanRight) return Result::InvalidParam;
  audio::Lock lock(mixer_->mutex);
  voice_->pan = pan;
  return Result::Ok;
}

Result Buffer::getPan(std::int32_t& pan) const {
  if (!(voice_->flags & caps::CtrlPan)) return Result::InvalidCall;
  audio::Lock lock(mixer_->mutex);
  pan = voice_->pan;
  return Result::Ok;
}

Result Buffer::setFrequency(std::uint32_t hz) {
  if (!(voice_->flags & caps::CtrlFrequency)) return Result::InvalidCall;
  if (hz != kFrequencyOriginal && (hz < kFrequencyMin || hz > kFrequencyMax))
    return Result::InvalidParam;
  audio::Lock lock(mixer_->mutex);
  voice_->frequency = hz;
  return Result::Ok;
}

Result Buffer::getFrequency(std::uint32_t& hz) const {
  if (!(voice_->flags & caps::CtrlFrequency)) return Result::InvalidCall;
  audio::Lock lock(mixer_->mutex);
  // A stored frequency of 0 reads back as the format's own rate.
  hz = voice_->frequency ? voice_->frequency : voice_->format.samplesPerSec;
  return Result::Ok;
}

std::shared_ptr<Buffer3D> Buffer::query3D() {
  if (!(voice_->flags & caps::Ctrl3D)) return nullptr;
  // Each call makes a new 3D handle onto the same voice state; it keeps the state alive but not
  // the voice's place in the mixer.
  return std::shared_ptr<Buffer3D>(new Buffer3D(mixer_, voice_));
}

// ---- Buffer3D ---------------------------------------------------------------------------

Buffer3D::Buffer3D(std::shared_ptr<Mixer> mixer, std::shared_ptr<VoiceState> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

template <typename F>
Result Buffer3D::change(Apply apply, F&& change) {
  audio::Lock lock(mixer_->mutex);
  // Every change lands in pending3D; Immediate also writes active3D, and other modes wait for
  // Listener::commitDeferredSettings.
  change(voice_->pending3D);
  if (apply == Apply::Immediate) change(voice_->active3D);
  return Result::Ok;
}

Result Buffer3D::setPosition(Vec3 position, Apply apply) {
  if (!Finite(position)) return Result::InvalidParam;
  return change(apply, [&](Source3D& s) { s.position = position; });
}

Result Buffer3D::setVelocity(Vec3 velocity, Apply apply) {
  if (!Finite(velocity)) return Result::InvalidParam;
  return change(apply, [&](Source3D& s) { s.velocity = velocity; });
}

Result Buffer3D::setMinDistance(float distance, Apply apply) {
  if (!std::isfinite(distance) || distance <= 0.0f) return Result::InvalidParam;
  return change(apply, [&](Source3D& s) { s.minDistance = distance; });
}

Result Buffer3D::setMaxDistance(float distance, Apply apply) {
  if (!std::isfinite(distance) || distance <= 0.0f) return Result::InvalidParam;
  return change(apply, [&](Source3D& s) { s.maxDistance = distance; });
}

Result Buffer3D::setMode(Mode3D mode, Apply apply) {
  if (mode != Mode3D::Normal && mode != Mode3D::HeadRelative && mode != Mode3D::Disabled)
    return Result::InvalidParam;
  return change(apply, [&](Source3D& s) { s.mode = mode; });
}

Source3D Buffer3D::settings() const {
  audio::Lock lock(mixer_->mutex);
  // Returns the pending settings, which include deferred changes not yet in effect.
  return voice_->pending3D;
}

// ---- Listener ---------------------------------------------------------------------------

template <typename F>
Result Listener::change(Apply apply, F&& change) {
  audio::Lock lock(mixer_->mutex);
  // The same pending and active scheme as Buffer3D, on the mixer's single listener.
  change(mixer_->listenerPending);
  if (apply == Apply::Immediate) change(mixer_->listenerActive);
  return Result::Ok;
}

Result Listener::setPosition(Vec3 position, Apply apply) {
  if (!Finite(position)) return Result::InvalidParam;
  return change(apply, [&](Listener3D& l) { l.position = position; });
}

Result Listener::setVelocity(Vec3 velocity, Apply apply) {
  if (!Finite(velocity)) return Result::InvalidParam;
  return change(apply, [&](Listener3D& l) { l.velocity = velocity; });
}

Result Listener::setOrientation(Vec3 front, Vec3 top, Apply apply) {
  if (!Finite(front) || !Finite(top)) return Result::InvalidParam;
  return change(apply, [&](Listener3D& l) {
    l.front = front;
    l.top = top;
  });
}

Result Listener::setDistanceFactor(float factor, Apply apply) {
  if (!std::isfinite(factor) || factor <= 0.0f) return Result::InvalidParam;
  return change(apply, [&](Listener3D& l) { l.distanceFactor = factor; });
}

Result Listener::setRolloffFactor(float factor, Apply apply) {
  // The negated range test makes NaN fail too; 0 to 10 is allowed.
  if (!(factor >= 0.0f && factor <= 10.0f)) return Result::InvalidParam;
  return change(apply, [&](Listener3D& l) { l.rolloffFactor = factor; });
}

Result Listener::setDopplerFactor(float factor, Apply apply) {
  if (!(factor >= 0.0f && factor <= 10.0f)) return Result::InvalidParam;
  return change(apply, [&](Listener3D& l) { l.dopplerFactor = factor; });
}

Result Listener::commitDeferredSettings() {
  audio::Lock lock(mixer_->mutex);
  mixer_->listenerActive = mixer_->listenerPending;
  // Commits the listener and every registered voice at once.
  for (VoiceState* v : mixer_->voices) v->active3D = v->pending3D;
  return Result::Ok;
}

Listener3D Listener::settings() const {
  audio::Lock lock(mixer_->mutex);
  return mixer_->listenerPending;
}

// ---- StreamVoice ------------------------------------------------------------------------

StreamVoice::StreamVoice(std::shared_ptr<Mixer> mixer, std::shared_ptr<StreamState> state)
    : mixer_(std::move(mixer)), state_(std::move(state)) {}

StreamVoice::~StreamVoice() { mixer_->remove(state_.get()); }

std::uint32_t StreamVoice::channels() const {
  return static_cast<std::uint32_t>(state_->ring.channels());
}
std::uint32_t StreamVoice::sampleRate() const { return state_->sampleRate; }

std::size_t StreamVoice::write(const std::int16_t* frames, std::size_t count) {
  if (!frames) return 0;
  // Samples are scaled by 1/32768, so -32768 maps to exactly -1.0 and 32767 to just below 1.0; the
  // count returned is the one ring.push gives back.
  return state_->ring.push(count, [frames](std::size_t i) { return frames[i] * (1.0f / 32768.0f); });
}

std::size_t StreamVoice::write(const float* frames, std::size_t count) {
  if (!frames) return 0;
  return state_->ring.push(count, [frames](std::size_t i) {
    const float v = frames[i];
    // NaN and infinities become silence and other values are clamped to -1..1.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  });
}

std::size_t StreamVoice::writableFrames() const { return state_->ring.writableFrames(); }

// The release store pairs with the acquire load in drained(), which also needs an empty ring.
void StreamVoice::endOfStream() { state_->endOfStream.store(true, std::memory_order_release); }

void StreamVoice::play() {
  audio::Lock lock(mixer_->mutex);
  state_->playing = true;
}

void StreamVoice::pause() {
  audio::Lock lock(mixer_->mutex);
  state_->playing = false;
}

bool StreamVoice::playing() const {
  audio::Lock lock(mixer_->mutex);
  return state_->playing;
}

Result StreamVoice::setVolume(std::int32_t hundredths) {
  if (hundredths < kVolumeMin || hundredths > kVolumeMax) return Result::InvalidParam;
  audio::Lock lock(mixer_->mutex);
  state_->volume = hundredths;
  return Result::Ok;
}

Result StreamVoice::setRate(double rate) {
  // The negated test rejects NaN as well as rates outside 0.01 to 100.
  if (!(rate >= 0.01 && rate <= 100.0)) return Result::InvalidParam;
  audio::Lock lock(mixer_->mutex);
  state_->rate = rate;
  return Result::Ok;
}

// Empties the ring, resets the phase and played count, and clears end of stream so the voice can
// be fed again.
void StreamVoice::flush() {
  audio::Lock lock(mixer_->mutex);
  state_->ring.discard();
  state_->phase = 0.0;
  state_->framesPlayed = 0;
  state_->endOfStream.store(false, std::memory_order_release);
}

std::uint64_t StreamVoice::framesPlayed() const {
  audio::Lock lock(mixer_->mutex);
  return state_->framesPlayed;
}

std::uint64_t StreamVoice::underruns() const {
  audio::Lock lock(mixer_->mutex);
  return state_->underruns;
}

bool StreamVoice::drained() const {
  audio::Lock lock(mixer_->mutex);
  return state_->endOfStream.load(std::memory_order_acquire) && state_->ring.readableFrames() == 0;
}

void StreamVoice::setRefill(std::function<void()> refill) {
  audio::Lock lock(mixer_->mutex);
  state_->refill = std::move(refill);
}

bool playableFormat(const codec::WaveFormat& format) { return PlayableFormat(format); }

}  // namespace audio
