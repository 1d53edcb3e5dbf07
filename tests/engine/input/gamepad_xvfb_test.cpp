// The gamepad commands on the desktop backend in a real window (run by run-xvfb.sh): SDL's
// virtual joysticks, made as game controllers, are plugged in, driven, rumbled and unplugged
// while the game runs, and the commands see each change in the next call.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/main/program.h"
#include "engine/tread.h"

namespace {

struct Rumble {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* r = static_cast<Rumble*>(userdata);
  ++r->calls;
  r->low = low;
  r->high = high;
  return 0;
}

// A virtual game controller with every button and axis, held open to drive it.
class VirtualPad {
 public:
  VirtualPad(const char* name, Rumble* rumble) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    desc.userdata = rumble;
    desc.Rumble = rumble ? RecordRumble : nullptr;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    // A trigger rests at the bottom of the raw range.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  }
  ~VirtualPad() { unplug(); }
  void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
  void unplug() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0);
      }
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

bool g_ran = false;

void PadGame() {
  g_ran = true;
  ASSERT_EQ(GamepadCount(), 0) << "a gamepad is already plugged into this machine";
  Rumble rumble;
  {
    VirtualPad a("Virtual pad A", &rumble);
    Sync();  // pads are polled once a frame
    EXPECT_EQ(GamepadCount(), 1);
    EXPECT_EQ(GamepadExist(1), 1);
    EXPECT_STREQ(GamepadName(1), "Virtual pad A");

    a.button(SDL_CONTROLLER_BUTTON_A, true);
    a.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    a.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    a.axis(SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MIN);
    a.axis(SDL_CONTROLLER_AXIS_LEFTY, 16384);
    a.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
    Sync();
    EXPECT_EQ(GamepadButton(1, 0), 1);
    EXPECT_EQ(GamepadButton(1, 1), 0);
    EXPECT_EQ(GamepadHat(1), 45);
    EXPECT_EQ(GamepadAxis(1, 0), -1000);
    EXPECT_EQ(GamepadAxis(1, 1), 500);
    EXPECT_EQ(GamepadAxis(1, 4), 0);
    EXPECT_EQ(GamepadAxis(1, 5), 1000);
    Sync();
    a.button(SDL_CONTROLLER_BUTTON_A, false);
    Sync();
    EXPECT_EQ(GamepadButton(1, 0), 0);

    EXPECT_EQ(GamepadHasRumble(1), 1);
    ClearRuntimeError();
    RumbleGamepad(1, 50, 100, 200);
    EXPECT_EQ(RuntimeError(), 0);
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_EQ(rumble.low, 32767);
    EXPECT_EQ(rumble.high, 65535);
    RumbleGamepad(1, 101, 0, 200);
    EXPECT_EQ(RuntimeError(), 4102);
    EXPECT_EQ(rumble.calls, 1);
    RumbleGamepad(1, 80, 80, 0);  // no time: stopped, not left running
    EXPECT_EQ(RuntimeError(), 4102);
    EXPECT_EQ(rumble.calls, 2);
    EXPECT_EQ(rumble.low, 0);
    EXPECT_EQ(rumble.high, 0);

    VirtualPad b("Virtual pad B", nullptr);
    b.button(SDL_CONTROLLER_BUTTON_Y, true);
    Sync();
    EXPECT_EQ(GamepadCount(), 2);
    EXPECT_STREQ(GamepadName(2), "Virtual pad B");
    EXPECT_EQ(GamepadHasRumble(2), 0);
    ClearRuntimeError();
    RumbleGamepad(2, 50, 50, 100);
    EXPECT_EQ(RuntimeError(), 4101);

    a.unplug();  // between frames: pad 2 keeps its number
    Sync();
    EXPECT_EQ(GamepadCount(), 1);
    EXPECT_EQ(GamepadExist(1), 0);
    EXPECT_EQ(GamepadExist(2), 1);
    EXPECT_EQ(GamepadButton(2, 3), 1);
    ClearRuntimeError();
    EXPECT_EQ(GamepadButton(1, 0), 0);
    EXPECT_EQ(RuntimeError(), 4003);

    VirtualPad c("Virtual pad C", nullptr);  // takes the lowest free number
    Sync();
    EXPECT_STREQ(GamepadName(1), "Virtual pad C");
    EXPECT_STREQ(GamepadName(2), "Virtual pad B");
  }
  Sync();
  EXPECT_EQ(GamepadCount(), 0);
}

TEST(GamepadWindow, CommandsSeeVirtualPadsComeGoAndRumble) {
  ProgramHooks hooks;
  hooks.name = "gamepad-window";
  hooks.backend = "sdl";
  const char* args[] = {"gamepad-window"};
  EXPECT_EQ(RunProgram(1, args, hooks, PadGame), 0);
  EXPECT_TRUE(g_ran);
}

// A game that, in the window run, plugs in a virtual pad, presses, moves and unplugs it as it
// plays; every frame it notes what the commands saw. Its replay has only the recording.
bool g_drive = false;
std::string g_seen;

void RecordedPadGame() {
  std::unique_ptr<VirtualPad> pad;
  g_seen.clear();
  for (int frame = 0; frame < 12 && ContinueLoop(); ++frame) {
    if (g_drive && frame == 2) pad = std::make_unique<VirtualPad>("Recorded pad", nullptr);
    if (g_drive && frame == 4) {
      pad->button(SDL_CONTROLLER_BUTTON_A, true);
      pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    }
    if (g_drive && frame == 6) pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    if (g_drive && frame == 8) pad->unplug();
    g_seen += std::to_string(GamepadCount()) + std::to_string(GamepadButton(1, 0)) + " " +
              std::to_string(GamepadAxis(1, 0)) + " " + std::to_string(GamepadHat(1)) + "|";
    Sync();
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A game played with a gamepad in a window replays headless from its recording, frame for frame.
TEST(GamepadWindow, ARecordedGamepadGameReplaysHeadless) {
  char folder[] = "/tmp/ta_pad_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string record = std::string(folder) + "/pad.txt";
  ProgramHooks hooks;
  hooks.name = "gamepad-record";
  hooks.backend = "sdl";
  g_drive = true;
  const char* window[] = {"gamepad-record", "--record", record.c_str()};
  ASSERT_EQ(RunProgram(3, window, hooks, RecordedPadGame), 0);
  const std::string played = g_seen;
  const std::string recorded = ReadFile(record);
  g_drive = false;
  const char* replay[] = {"gamepad-record", "--headless", "--frames", "20", "--input", record.c_str()};
  ASSERT_EQ(RunProgram(6, replay, hooks, RecordedPadGame), 0);
  std::remove(record.c_str());
  std::remove(folder);

  EXPECT_EQ(played, "00 0 -1|00 0 -1|00 0 -1|10 0 -1|10 0 -1|11 -500 -1|11 -500 -1|11 -500 270|"
                    "11 -500 270|00 0 -1|00 0 -1|00 0 -1|")
      << recorded;
  EXPECT_EQ(g_seen, played) << recorded;
}

}  // namespace
