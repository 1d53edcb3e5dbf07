// Keyboard, mouse and gamepad queries. Every query reads the device at the moment it is called
// (a desktop polls its gamepads once a frame), unless recording asks for the frame's state.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/engine_platform.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/input/input_module.h"
#include "engine/tread.h"
#include "platform/backend.h"
#include "platform/keyboard/input_devices.h"
#include "platform/window/window.h"

namespace {

struct InputState {
  platform::WindowSystem* windows = nullptr;
  std::unique_ptr<keyboard::InputDevices> devices;
  std::uint8_t keys[256] = {};
  keyboard::MouseState mouse;
  std::int32_t wheelTotal = 0;
  std::int32_t sumX = 0, sumY = 0, sumZ = 0;
  CoreData* core = nullptr;
  char* lastEntry = nullptr;
  char* lastTaken = nullptr;
  // When set, key queries answer from the state taken at the frame's input step, so a
  // recording of those states replays exactly.
  bool keysPerFrame = false;
  std::uint8_t frameKeys[256] = {};
  keyboard::PadSet pads{};       // as the last pad query read them
  keyboard::PadSet framePads{};  // as the frame's input step read them
  char* lastPadName = nullptr;
};

InputState g_input;

constexpr int kLongestRumbleMs = 65535;

// Movement sums stop at the ends of the range instead of overflowing.
void AddSaturating(std::int32_t& sum, std::int32_t amount) {
  if (__builtin_add_overflow(sum, amount, &sum))
    sum = amount < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
}

void ReadDevice() {
  if (!g_input.devices) {
    std::memset(g_input.keys, 0, sizeof g_input.keys);
    return;
  }
  if (g_input.devices->readKeyboard(g_input.keys) != keyboard::ReadResult::Ok) {
    // Lost (the window left the foreground): acquire again and report every key up this time.
    g_input.devices->acquireKeyboard();
    std::memset(g_input.keys, 0, sizeof g_input.keys);
  }
}

void ReadKeyboard() {
  if (g_input.keysPerFrame) {
    std::memcpy(g_input.keys, g_input.frameKeys, sizeof g_input.keys);
    return;
  }
  ReadDevice();
}

bool Down(int scanCode) { return (g_input.keys[scanCode] & keyboard::kKeyDown) != 0; }

int Key(int scanCode) {
  ReadKeyboard();
  return Down(scanCode) ? 1 : 0;
}

int EitherKey(int a, int b) {
  ReadKeyboard();
  return Down(a) || Down(b) ? 1 : 0;
}

void ReadMouse() {
  if (!g_input.devices) return;
  keyboard::MouseState m;
  if (g_input.devices->readMouse(m) != keyboard::ReadResult::Ok) {
    g_input.devices->acquireMouse();
    if (g_input.devices->readMouse(m) != keyboard::ReadResult::Ok) {
      g_input.mouse = keyboard::MouseState{};
      return;
    }
  }
  g_input.mouse = m;
  AddSaturating(g_input.sumX, m.x);
  AddSaturating(g_input.sumY, m.y);
  AddSaturating(g_input.sumZ, m.z);
  AddSaturating(g_input.wheelTotal, m.z);
}

int TakeSum(std::int32_t& sum) {
  ReadMouse();
  const int value = sum;
  sum = 0;
  return value;
}

void ReadPadDevices(keyboard::PadSet& out) {
  if (g_input.devices)
    g_input.devices->readPads(out);
  else
    out = keyboard::PadSet{};
}

// The pads a query answers from: the frame's when key recording asks for that, else the device's.
void ReadPads() {
  if (g_input.keysPerFrame)
    g_input.pads = g_input.framePads;
  else
    ReadPadDevices(g_input.pads);
}

// The connected pad a command names (1 to kMaxPads), after the number and existence checks of
// every numbered command; null when a check failed and recorded its code.
const keyboard::PadState* Pad(int pad) {
  if (pad < 1 || pad > keyboard::kMaxPads) {
    ReportError(err::kPadRange);
    return nullptr;
  }
  ReadPads();
  const keyboard::PadState& p = g_input.pads[static_cast<std::size_t>(pad - 1)];
  if (!p.connected) {
    ReportError(err::kPadMissing);
    return nullptr;
  }
  return &p;
}

void ReleaseDevices() {
  if (g_input.devices) g_input.devices->unacquire();
  g_input.devices.reset();
}

}  // namespace

std::int32_t InputConstructor(void* windowSystem) {
  std::memset(g_input.keys, 0, sizeof g_input.keys);
  // A run starts reading the devices live, whatever an earlier run in this process recorded.
  g_input.keysPerFrame = false;
  g_input.pads = g_input.framePads = keyboard::PadSet{};
  g_input.windows = static_cast<platform::WindowSystem*>(windowSystem);
  if (!g_input.windows) ShowRuntimeError("Unable to create DirectInput interface");
  return 1;
}

void InputDestructor() {
  ReleaseDevices();
  g_input.windows = nullptr;
}


void InputPassCoreData(CoreData* data) {
  g_input.core = data;
  g_input.wheelTotal = 0;
  ReleaseDevices();
  if (!g_input.windows) return;
  std::string reason;
  platform::Platform* machine = EnginePlatform();
  if (machine) g_input.devices = machine->makeInputDevices(&reason);
  if (!g_input.devices) {
    ShowRuntimeError("Unable to access keyboard for input library");
    return;
  }
  g_input.devices->acquire();
}

void InputUpdate() {
  if (g_input.devices) g_input.devices->newFrame();
  if (!g_input.keysPerFrame) return;
  ReadDevice();
  std::memcpy(g_input.frameKeys, g_input.keys, sizeof g_input.keys);
  ReadPadDevices(g_input.framePads);
}

void InputKeysPerFrame(bool on) { g_input.keysPerFrame = on; }
const std::uint8_t* InputFrameKeys() { return g_input.frameKeys; }
const keyboard::PadSet& InputFramePads() { return g_input.framePads; }

void InputFillSlots(EntryTable& t) {
  ModuleSlots& m = t.modules[kModuleInput];
  m.Constructor = InputConstructor;
  m.Destructor = InputDestructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  m.PassCoreData = InputPassCoreData;
  m.Update = InputUpdate;
}

// Scan codes of the keys the queries test.
int UpKey() { return Key(0xC8); }
int DownKey() { return Key(0xD0); }
int LeftKey() { return Key(0xCB); }
int RightKey() { return Key(0xCD); }
int ControlKey() { return EitherKey(0x1D, 0x9D); }
int ShiftKey() { return EitherKey(0x2A, 0x36); }
int SpaceKey() { return Key(0x39); }
int EscapeKey() { return Key(0x01); }
int ReturnKey() { return Key(0x1C); }

int KeyState(int scanCode) {
  if (scanCode < 0 || scanCode > 255) return 0;
  return Key(scanCode);
}

int ScanCode() {
  ReadKeyboard();
  for (int code = 0; code < 256; ++code)
    if (g_input.keys[code] != 0) return code;
  return 0;
}

int MouseX() {
  ReadMouse();
  return g_input.core ? g_input.core->mouseX : 0;
}
int MouseY() {
  ReadMouse();
  return g_input.core ? g_input.core->mouseY : 0;
}
int MouseZ() {
  ReadMouse();
  return g_input.wheelTotal;
}
int MouseClick() {
  ReadMouse();
  int mask = 0;
  for (int b = 0; b < 4; ++b)
    if (g_input.mouse.buttons[b] & keyboard::kKeyDown) mask |= 1 << b;
  return mask;
}
int MouseMoveX() { return TakeSum(g_input.sumX); }
int MouseMoveY() { return TakeSum(g_input.sumY); }
int MouseMoveZ() { return TakeSum(g_input.sumZ); }

void HideMouse() {
  if (!g_input.core || g_input.core->cursorVisible != 1) return;
  g_input.core->cursorVisible = 0;
  if (g_input.windows) g_input.windows->showSystemCursor(false);
}

void ShowMouse() {
  if (!g_input.core || g_input.core->cursorVisible != 0) return;
  g_input.core->cursorVisible = 1;
  if (g_input.windows) g_input.windows->showSystemCursor(true);
}

void PositionMouse(int x, int y) {
  CoreData* d = g_input.core;
  if (!d || !d->mainWindow || !g_input.windows) return;
  int cw = 0, ch = 0;
  d->mainWindow->clientSize(cw, ch);
  if (cw <= 0 || ch <= 0 || d->displayWidth <= 0 || d->displayHeight <= 0) return;
  // Display pixels to client pixels; computed in double and clamped so any argument is safe.
  const auto toClient = [](int v, int display, int client) {
    const double c = static_cast<double>(v) / (static_cast<double>(display) / client);
    return static_cast<int>(std::max(-1e9, std::min(1e9, c)));
  };
  int cx = toClient(x, d->displayWidth, cw);
  int cy = toClient(y, d->displayHeight, ch);
  int wx = 0, wy = 0, ow = 0, oh = 0;
  d->mainWindow->position(wx, wy);
  d->mainWindow->outerSize(ow, oh);
  const int border = (ow - cw) / 2;
  const int frame = oh - ch;
  if (frame != 0) {
    cx += wx + border;
    cy += wy + frame - border;
  }
  d->mouseX = x;
  d->mouseY = y;
  g_input.windows->moveCursor(cx, cy);
}

void ChangeMouse(int shape) {
  if (g_input.core && g_input.core->setCursorShape) g_input.core->setCursorShape(shape);
}

namespace {
const char* TypedText() {
  return g_input.core && g_input.core->typedText ? g_input.core->typedText : "";
}
}  // namespace

const char* Entry() { return CoreReturnString(&g_input.lastEntry, TypedText()); }

// Its own result slot: what Entry returned stays valid until Entry is called again.
const char* TakeEntry() {
  const char* result = CoreReturnString(&g_input.lastTaken, TypedText());
  if (g_input.core && g_input.core->typedText) g_input.core->typedText[0] = 0;
  return result;
}

int GamepadCount() {
  ReadPads();
  return static_cast<int>(std::count_if(g_input.pads.begin(), g_input.pads.end(),
                                        [](const keyboard::PadState& p) { return p.connected; }));
}

int GamepadExist(int pad) {
  TA_COMMAND(pad);
  if (pad < 1 || pad > keyboard::kMaxPads) {
    ReportError(err::kPadRange);
    return 0;
  }
  ReadPads();
  return g_input.pads[static_cast<std::size_t>(pad - 1)].connected ? 1 : 0;
}

const char* GamepadName(int pad) {
  TA_COMMAND(pad);
  const keyboard::PadState* p = Pad(pad);
  return CoreReturnString(&g_input.lastPadName, p ? p->name.c_str() : "");
}

int GamepadButton(int pad, int button) {
  TA_COMMAND(pad, button);
  const keyboard::PadState* p = Pad(pad);
  if (!p) return 0;
  if (button < 0 || button >= keyboard::kPadButtons) {
    ReportError(err::kPadButtonRange);
    return 0;
  }
  return p->held(button) ? 1 : 0;
}

int GamepadAxis(int pad, int axis) {
  TA_COMMAND(pad, axis);
  const keyboard::PadState* p = Pad(pad);
  if (!p) return 0;
  if (axis < 0 || axis >= keyboard::kPadAxes) {
    ReportError(err::kPadAxisRange);
    return 0;
  }
  return p->axes[static_cast<std::size_t>(axis)];
}

int GamepadHat(int pad) {
  TA_COMMAND(pad);
  const keyboard::PadState* p = Pad(pad);
  if (!p) return -1;
  // Opposite directions held together cancel, as on a worn d-pad.
  const int across = p->held(keyboard::kDpadRight) - p->held(keyboard::kDpadLeft);
  const int up = p->held(keyboard::kDpadUp) - p->held(keyboard::kDpadDown);
  static constexpr int kDegrees[3][3] = {{225, 180, 135}, {270, -1, 90}, {315, 0, 45}};
  return kDegrees[up + 1][across + 1];
}

int GamepadHasRumble(int pad) {
  TA_COMMAND(pad);
  const keyboard::PadState* p = Pad(pad);
  return p && p->rumble ? 1 : 0;
}

void RumbleGamepad(int pad, int lowStrength, int highStrength, int milliseconds) {
  TA_COMMAND(pad, lowStrength, highStrength, milliseconds);
  const keyboard::PadState* p = Pad(pad);
  if (!p) return;
  if (lowStrength < 0 || lowStrength > 100 || highStrength < 0 || highStrength > 100) {
    ReportError(err::kForceMagnitude);
    return;
  }
  if (milliseconds < 0) {
    ReportError(err::kForceDuration);
    return;
  }
  // A rumble of no time is a stop: the device would take it as one without end.
  const auto motor = [milliseconds](int percent) {
    return static_cast<std::uint16_t>(milliseconds == 0 ? 0 : percent * 65535 / 100);
  };
  const auto ms = static_cast<std::uint32_t>(std::min(milliseconds, kLongestRumbleMs));
  const bool ran = p->rumble && g_input.devices &&
                   g_input.devices->rumblePad(pad - 1, motor(lowStrength), motor(highStrength), ms);
  // Per frame the answer follows the frame's pads alone, so a replay, whose pads never fail,
  // records the same codes as the run it replays.
  if (g_input.keysPerFrame ? !p->rumble : !ran) ReportError(err::kNoForceFeedback);
}
