// The substitute's test-facing side: reset, media files, key script, log and inspection.
#include "tests/game/test_engine.h"

#include <cmath>

#include "engine/core/core_clock.h"
#include "engine/core/errors.h"
#include "tests/game/substitute_state.h"

namespace test_engine {
namespace detail {

// One function-local engine for the whole process; Reset replaces its contents, not the object, so
// references to it stay valid.
Engine& State() {
  static Engine engine;
  return engine;
}

// Each error goes to the core sink and is appended, so tests can read the order; LoadImage with
// number 0 appends two.
void Fail(std::int32_t code) {
  ReportError(code);
  State().errors.push_back(code);
}

// Casting a float outside int's range is undefined, so values saturate: 3e9 gives 2147483647, NaN
// gives 0 and -2.7 gives -2.
int Trunc(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace detail

using namespace detail;

namespace {
std::uint32_t VirtualClock() { return State().clockMs; }
}  // namespace

// The fixture calls it in SetUp. The core clock and error holder are pointed at the fresh state
// after the reset, and the clock starts at clockStartMs rather than zero.
void Reset(std::uint32_t clockStartMs) {
  State() = Engine{};
  State().clockMs = clockStartMs;
  SetCoreClock(VirtualClock);
  SetCoreErrorHolder(&State().errorHolder);
}

void AddImageFile(const std::string& name, int width, int height) {
  State().imageFiles[name] = Image{name, width, height};
}

void AddMediaFile(const std::string& name) { State().mediaFiles[name] = true; }

// ORs into the pass, so repeated calls for one pass combine their keys.
void HoldKeys(int pass, unsigned keys) { State().keys[pass] |= keys; }

void HoldKeys(int firstPass, int lastPass, unsigned keys) {
  for (int pass = firstPass; pass <= lastPass; ++pass) HoldKeys(pass, keys);
}

void CloseWindowBefore(int pass) { State().closeBeforePass = pass; }

void SetPassHook(std::function<void(int pass)> hook) { State().passHook = std::move(hook); }

const std::vector<Call>& Calls() { return State().calls; }

// Each call is tagged with the pass current when it was logged, which ContinueLoop sets to one
// more than the Sync count.
std::vector<std::string> CallsOfPass(int pass) {
  std::vector<std::string> result;
  for (const Call& call : State().calls) {
    if (call.pass == pass) result.push_back(call.text);
  }
  return result;
}

int CountCalls(const std::string& text) {
  int count = 0;
  for (const Call& call : State().calls) count += call.text == text ? 1 : 0;
  return count;
}

const std::vector<std::int32_t>& Errors() { return State().errors; }

bool ErrorReported(std::int32_t code) {
  for (std::int32_t e : State().errors) {
    if (e == code) return true;
  }
  return false;
}

int SyncCount() { return State().syncCount; }

bool RanAway() { return State().ranAway; }

// The box is the minimum and maximum over the quad's corners; frame is reported one-based, and
// scale shows only scaleX.
std::optional<SpriteView> Sprite(int id) {
  const SpriteRecord* s = Find(State().sprites, id);
  if (s == nullptr) return std::nullopt;
  SpriteView view{};
  view.x = s->x;
  view.y = s->y;
  view.angle = s->angle;
  view.image = s->image;
  view.offsetX = s->offsetX;
  view.offsetY = s->offsetY;
  view.scale = s->scaleX;
  view.kind = s->kind;
  view.frame = s->frame + 1;
  view.left = view.top = 100000.0f;
  view.right = view.bottom = -100000.0f;
  for (const Corner& c : s->quad) {
    view.left = std::fmin(view.left, c.x);
    view.right = std::fmax(view.right, c.x);
    view.top = std::fmin(view.top, c.y);
    view.bottom = std::fmax(view.bottom, c.y);
  }
  return view;
}

bool ImageExists(int id) { return Find(State().images, id) != nullptr; }

int SoundPlays(int id) {
  const Sound* sound = Find(State().sounds, id);
  return sound ? sound->plays : 0;
}

std::optional<MusicView> Music(int id) {
  const MusicTrack* track = Find(State().music, id);
  if (track == nullptr) return std::nullopt;
  return MusicView{track->playing, track->startsFromTop};
}

std::string WindowTitle() { return State().windowTitle; }

}  // namespace test_engine
