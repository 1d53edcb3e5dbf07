/*
 * Stands in for a desktop window system with nothing on screen. Scripted input goes through
 * apply(), which updates the device snapshot in state_ and queues the matching messages. The
 * virtual clock moves only in waitMessage, sleepMs and setTime, and each move releases the
 * time-scheduled events that have come due. A presented frame is copied, counted, and then
 * releases the frame-scheduled events. peekMessage hands out posted messages before input ones,
 * and only one window can exist at a time.
 */
#include "platform/window/headless_window.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Largest frame or client side accepted: keeps a bad size from asking for gigabytes.
constexpr int kMaxSide = 16384;

// Byte stored for a held key or button; the repeat test in apply() checks this bit.
constexpr std::uint8_t kDown = 0x80;
// Scan codes of the two Alt keys; while either is held, key messages become their system variants.
constexpr std::uint8_t kScanLeftAlt = 0x38, kScanRightAlt = 0xB8;

// Negative sides become 0 and large ones are capped, so 20000 becomes 16384.
int clampSide(int v) { return std::clamp(v, 0, kMaxSide); }

// Pins a 64-bit sum to the int32 range, so a motion sum of 3,000,000,000 is reported as
// 2147483647.
std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The device's pending motion stops at the ends of its range instead of overflowing.
void addSaturating(std::int64_t& sum, std::int64_t amount) {
  // The builtin stores the wrapped result and returns true on overflow; the sum is then pinned to
  // the end that amount pushes toward.
  if (__builtin_add_overflow(sum, amount, &sum))
    sum = amount < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// Message with only its type set; every other field keeps its default.
Message make(MessageType type) {
  Message m;
  m.type = type;
  return m;
}

}  // namespace

// --- ScriptEvent builders ---

ScriptEvent ScriptEvent::post(const Message& m) {
  ScriptEvent e;
  e.kind = Kind::Message;
  e.message = m;
  return e;
}
ScriptEvent ScriptEvent::keyDown(const KeyStroke& k) {
  ScriptEvent e;
  e.kind = Kind::KeyDown;
  e.key = k;
  return e;
}
ScriptEvent ScriptEvent::keyUp(const KeyStroke& k) {
  ScriptEvent e;
  e.kind = Kind::KeyUp;
  e.key = k;
  return e;
}
ScriptEvent ScriptEvent::mouseMove(int x, int y) {
  ScriptEvent e;
  e.kind = Kind::MouseMove;
  e.x = x;
  e.y = y;
  return e;
}
ScriptEvent ScriptEvent::buttonDown(MouseButton b) {
  ScriptEvent e;
  e.kind = Kind::ButtonDown;
  e.button = b;
  return e;
}
ScriptEvent ScriptEvent::buttonUp(MouseButton b) {
  ScriptEvent e;
  e.kind = Kind::ButtonUp;
  e.button = b;
  return e;
}
ScriptEvent ScriptEvent::wheel(int amount) {
  ScriptEvent e;
  e.kind = Kind::Wheel;
  e.amount = amount;
  return e;
}
ScriptEvent ScriptEvent::focusLost() {
  ScriptEvent e;
  e.kind = Kind::FocusLost;
  return e;
}
ScriptEvent ScriptEvent::focusGained() {
  ScriptEvent e;
  e.kind = Kind::FocusGained;
  return e;
}
ScriptEvent ScriptEvent::close() {
  ScriptEvent e;
  e.kind = Kind::Close;
  return e;
}

// --- HeadlessWindowSystem ---

HeadlessWindowSystem::HeadlessWindowSystem() = default;
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

void HeadlessWindowSystem::screenSize(int& width, int& height) {
  width = kScreenWidth;
  height = kScreenHeight;
}

void HeadlessWindowSystem::workArea(int& width, int& height) {
  width = kScreenWidth;
  height = kWorkAreaHeight;
}

Window* HeadlessWindowSystem::createWindow(const WindowSpec& spec) {
  // Only one window exists; a second request fails and leaves the first untouched.
  if (window_) {
    lastError_ = "a window already exists";
    return nullptr;
  }
  // Sizes are clamped, and for modes outside 1 to 4 the spec's position is used as given.
  int x = spec.x, y = spec.y, w = clampSide(spec.width), h = clampSide(spec.height);
  switch (spec.mode) {
    case 1:
      // Centred on the screen: an 800x600 window lands at (112, 84).
      x = (kScreenWidth - w) / 2;
      y = (kScreenHeight - h) / 2;
      break;
    case 2:
      x = y = 0;
      // Mode 2 fills the work area above the task bar, 1024x728.
      w = kScreenWidth;
      h = kWorkAreaHeight;
      break;
    case 3:
    case 4:
      x = y = 0;
      w = kScreenWidth;
      h = kScreenHeight;
      break;
    default:
      break;
  }
  window_ = std::make_unique<HeadlessWindow>(*this, spec, x, y, w, h);
  lastError_.clear();
  return window_.get();
}

bool HeadlessWindowSystem::peekMessage(Message& out) {
  // Input messages are read only once every posted message has been taken.
  std::deque<Message>& q = !posted_.empty() ? posted_ : input_;
  if (q.empty()) return false;
  out = std::move(q.front());
  q.pop_front();
  return true;
}

void HeadlessWindowSystem::postMessage(const Message& msg) {
  // A full posted queue still accepts Quit, so it can grow one past the limit.
  if (posted_.size() >= kMaxQueuedMessages && msg.type != MessageType::Quit) return;
  posted_.push_back(msg);
}

void HeadlessWindowSystem::enqueueInput(const Message& m) {
  if (input_.size() >= kMaxQueuedMessages) return;
  input_.push_back(m);
}

void HeadlessWindowSystem::waitMessage(std::uint32_t timeoutMs) {
  // If messages are already queued, this returns at once without moving the clock. Example: now
  // 100 and timeout 50 with an event due at 120 leaves the clock at 120; with no event due by 150,
  // it ends at 150.
  const std::uint64_t deadline = now_ + timeoutMs;
  // Like a real wait: wake at the first scripted event that brings a message, else time out.
  while (queuedMessages() == 0) {
    if (byTime_.empty() || byTime_.begin()->first > deadline) {
      now_ = deadline;
      return;
    }
    // Jumps to the earliest event; if the released events queue nothing, the loop goes on to the
    // next one.
    now_ = std::max(now_, byTime_.begin()->first);
    releaseDueByTime();
  }
}

void HeadlessWindowSystem::sleepMs(std::uint32_t ms) {
  // Every event due up to the target is released in order, and the clock then rests at the target
  // even if nothing was due.
  const std::uint64_t target = now_ + ms;
  while (!byTime_.empty() && byTime_.begin()->first <= target) {
    now_ = std::max(now_, byTime_.begin()->first);
    releaseDueByTime();
  }
  now_ = target;
}

void HeadlessWindowSystem::setTime(std::uint64_t ms) {
  // Times at or before now are ignored; the clock never moves back.
  if (ms <= now_) return;
  const std::uint64_t step = ms - now_;
  // sleepMs takes 32 bits; long jumps go in pieces so nothing due on the way is skipped.
  for (std::uint64_t left = step; left > 0;) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 0xFFFFFFFFu));
    sleepMs(piece);
    left -= piece;
  }
}

void HeadlessWindowSystem::releaseDueByTime() {
  // apply() never schedules, so the iterator stays valid across the loop.
  while (!byTime_.empty() && byTime_.begin()->first <= now_) {
    // The node is removed before apply() runs, and equal times come out in the order they were
    // scheduled.
    auto node = byTime_.extract(byTime_.begin());
    apply(node.mapped());
  }
}

void HeadlessWindowSystem::releaseDueByFrame() {
  // An event for frame N is released once N frames have been presented.
  while (!byFrame_.empty() && byFrame_.begin()->first <= presented_) {
    auto node = byFrame_.extract(byFrame_.begin());
    apply(node.mapped());
  }
}

void HeadlessWindowSystem::messageBox(const std::string& text, const std::string& caption) {
  ++boxCount_;
  // The count always grows, but only the first 256 boxes are kept.
  if (boxes_.size() < kMaxRecordedMessageBoxes) boxes_.push_back({text, caption});
}

void HeadlessWindowSystem::moveCursor(int screenX, int screenY) {
  cursorScreenX_ = screenX;
  cursorScreenY_ = screenY;
  // The screen position is always recorded; the client cursor and the move message follow only
  // when the point lies inside the client area.
  if (!window_) return;
  int ox, oy;
  window_->clientOrigin(ox, oy);
  // Done in 64 bits so that extreme screen coordinates cannot overflow the subtraction.
  const std::int64_t cx = std::int64_t{screenX} - ox, cy = std::int64_t{screenY} - oy;
  if (cx < 0 || cy < 0 || cx >= window_->clientW_ || cy >= window_->clientH_) return;
  // A warp reaches the window as a move but is no motion of the device.
  state_.cursorX = static_cast<int>(cx);
  state_.cursorY = static_cast<int>(cy);
  Message m = make(MessageType::MouseMove);
  m.x = state_.cursorX;
  m.y = state_.cursorY;
  enqueueInput(m);
}

void HeadlessWindowSystem::push(const ScriptEvent& e) { apply(e); }

void HeadlessWindowSystem::scheduleAt(std::uint64_t timeMs, const ScriptEvent& e) {
  // A past or current time is applied now and never enters byTime_.
  if (timeMs <= now_) {
    apply(e);
    return;
  }
  byTime_.emplace(timeMs, e);  // equal keys keep insertion order
}

void HeadlessWindowSystem::scheduleAtFrame(std::uint64_t frame, const ScriptEvent& e) {
  // Frame 0, or any frame already presented, applies now.
  if (frame <= presented_) {
    apply(e);
    return;
  }
  byFrame_.emplace(frame, e);
}

void HeadlessWindowSystem::setKey(std::uint8_t scanCode, bool down) {
  // No message and no repeat flag; only the state byte changes.
  state_.keys[scanCode] = down ? kDown : 0;
}

void HeadlessWindowSystem::clearKeys() { state_.keys.fill(0); }

void HeadlessWindowSystem::setPad(int slot, const keyboard::PadState& pad) {
  if (slot < 0 || slot >= keyboard::kMaxPads) return;
  keyboard::PadState& held = state_.pads[static_cast<std::size_t>(slot)];
  // Reset first, so an unplugged pad reads as all zero.
  held = keyboard::PadState{};
  if (!pad.connected) return;
  // Kept to what a real pad can report, whatever a script or test asks for.
  held.connected = true;
  // Only the low kPadButtons bits survive, and each axis is clamped to its lowest value through
  // kAxisFull.
  held.buttons = pad.buttons & ((1u << keyboard::kPadButtons) - 1);
  for (int a = 0; a < keyboard::kPadAxes; ++a)
    held.axes[a] = static_cast<std::int16_t>(
        std::clamp<int>(pad.axes[a], keyboard::axisLowest(a), keyboard::kAxisFull));
  // A name is a C string to the game: it ends at a zero byte.
  held.name = pad.name.substr(0, pad.name.find('\0'));
  held.rumble = pad.rumble;
}

void HeadlessWindowSystem::takeMouseMotion(std::int32_t& dx, std::int32_t& dy, std::int32_t& dz) {
  // Each total is saturated to 32 bits and then zeroed, so motion is never reported twice.
  dx = saturate(motionX_);
  dy = saturate(motionY_);
  dz = saturate(motionZ_);
  motionX_ = motionY_ = motionZ_ = 0;
}

bool HeadlessWindowSystem::inForeground() const { return window_ && window_->focused_; }

void HeadlessWindowSystem::setFocus(bool focused) {
  // No window, or no change, means no state change and no duplicate Activate messages.
  if (!window_ || window_->focused_ == focused) return;
  window_->focused_ = focused;
  if (!focused) {
    // The keys and buttons still held belong to whatever took the foreground now.
    ++focusLosses_;
    // Held keys, buttons and pending motion are cleared, but the cursor position is kept.
    state_.keys.fill(0);
    state_.buttons.fill(0);
    motionX_ = motionY_ = motionZ_ = 0;
  }
  // Two messages per change: Activate, whose param is 1 or 0, then SetFocus or KillFocus.
  Message a = make(MessageType::Activate);
  a.param = focused ? 1 : 0;
  enqueueInput(a);
  enqueueInput(make(focused ? MessageType::SetFocus : MessageType::KillFocus));
}

void HeadlessWindowSystem::apply(const ScriptEvent& e) {
  using K = ScriptEvent::Kind;
  switch (e.kind) {
    case K::Message:
      enqueueInput(e.message);
      break;
    case K::KeyDown: {
      // Pressing a key that is already held marks the message as a repeat.
      const bool repeat = state_.keys[e.key.scanCode] & kDown;
      state_.keys[e.key.scanCode] = kDown;
      // Alt is tested after this key is stored, so pressing Alt itself gives SysKeyDown.
      const bool alt = (state_.keys[kScanLeftAlt] | state_.keys[kScanRightAlt]) & kDown;
      const bool sys = alt || e.key.vk == vk::F10;
      Message m = make(sys ? MessageType::SysKeyDown : MessageType::KeyDown);
      m.key = e.key.vk;
      m.repeat = repeat;
      enqueueInput(m);
      // Char follows only a non-system keystroke that types a character.
      if (e.key.ch != 0 && !sys) {
        Message c = make(MessageType::Char);
        c.ch = e.key.ch;
        enqueueInput(c);
      }
      break;
    }
    case K::KeyUp: {
      // Alt is read before this key is cleared, so releasing Alt itself gives SysKeyUp.
      const bool alt = (state_.keys[kScanLeftAlt] | state_.keys[kScanRightAlt]) & kDown;
      state_.keys[e.key.scanCode] = 0;
      const bool sys = alt || e.key.vk == vk::F10;
      Message m = make(sys ? MessageType::SysKeyUp : MessageType::KeyUp);
      m.key = e.key.vk;
      enqueueInput(m);
      break;
    }
    case K::MouseMove: {
      // Relative motion is the change from the last cursor position: going from (10, 10) to (15,
      // 4) adds +5 and -6.
      addSaturating(motionX_, std::int64_t{e.x} - state_.cursorX);
      addSaturating(motionY_, std::int64_t{e.y} - state_.cursorY);
      state_.cursorX = e.x;
      state_.cursorY = e.y;
      if (window_) {
        int ox, oy;
        window_->clientOrigin(ox, oy);
        // The screen position is tracked only while a window exists.
        cursorScreenX_ = saturate(std::int64_t{ox} + e.x);
        cursorScreenY_ = saturate(std::int64_t{oy} + e.y);
      }
      Message m = make(MessageType::MouseMove);
      m.x = e.x;
      m.y = e.y;
      enqueueInput(m);
      break;
    }
    case K::ButtonDown:
    case K::ButtonUp: {
      const bool down = e.kind == K::ButtonDown;
      // The mask keeps the index within the four-entry array; Middle and Extra queue an Other
      // message.
      const auto b = static_cast<std::size_t>(e.button) & 3;
      state_.buttons[b] = down ? kDown : 0;
      MessageType t = MessageType::Other;
      if (e.button == MouseButton::Left) t = down ? MessageType::LButtonDown : MessageType::LButtonUp;
      if (e.button == MouseButton::Right) t = down ? MessageType::RButtonDown : MessageType::RButtonUp;
      Message m = make(t);
      m.x = state_.cursorX;
      m.y = state_.cursorY;
      enqueueInput(m);
      break;
    }
    case K::Wheel:
      // The wheel adds to the pending z motion and queues only a generic Other message.
      addSaturating(motionZ_, e.amount);
      enqueueInput(make(MessageType::Other));
      break;
    case K::FocusLost:
      setFocus(false);
      break;
    case K::FocusGained:
      setFocus(true);
      break;
    case K::Close:
      enqueueInput(make(MessageType::Close));
      break;
  }
}

void HeadlessWindowSystem::framePresented(const std::uint32_t* pixels, int width, int height,
                                          int pitchBytes) {
  // A frame is skipped if the pitch cannot hold a row: a width of 100 needs at least 400 bytes.
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      pitchBytes / 4 < width)
    return;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Stored rows are packed at the width, so a padded source pitch is dropped during the copy.
  lastFrame_.resize(w * h);
  const auto* src = reinterpret_cast<const unsigned char*>(pixels);
  for (std::size_t row = 0; row < h; ++row)
    std::memcpy(lastFrame_.data() + row * w, src + row * static_cast<std::size_t>(pitchBytes),
                w * 4);
  lastWidth_ = width;
  lastHeight_ = height;
  // The count goes up before the callback and the release, so the first frame is number 1 and
  // releases events set for frame 1.
  ++presented_;
  if (frameCallback_) frameCallback_(lastFrame_.data(), width, height, presented_);
  releaseDueByFrame();
}

// --- HeadlessWindow ---

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& system, const WindowSpec& spec, int x, int y,
                               int width, int height)
    : system_(system), mode_(spec.mode), title_(spec.title), className_(spec.className), x_(x),
      y_(y) {
  // A framed window loses 8 pixels of width and 28 of height: 640x480 outer gives a 632x452
  // client.
  const int fw = framed() ? 2 * HeadlessWindowSystem::kFrameSide : 0;
  const int fh = framed() ? HeadlessWindowSystem::kFrameCaption + HeadlessWindowSystem::kFrameSide : 0;
  clientW_ = std::max(0, width - fw);
  clientH_ = std::max(0, height - fh);
}

// Modes 0, 2, 3 and 4 have no frame; 1, negative modes and modes above 4 do.
bool HeadlessWindow::framed() const { return mode_ == 1 || mode_ < 0 || mode_ > 4; }

void HeadlessWindow::clientOrigin(int& x, int& y) const {
  x = x_ + (framed() ? HeadlessWindowSystem::kFrameSide : 0);
  y = y_ + (framed() ? HeadlessWindowSystem::kFrameCaption : 0);
}

void HeadlessWindow::outerSize(int& width, int& height) const {
  width = clientW_ + (framed() ? 2 * HeadlessWindowSystem::kFrameSide : 0);
  height = clientH_ + (framed() ? HeadlessWindowSystem::kFrameCaption +
                                      HeadlessWindowSystem::kFrameSide
                                : 0);
}

void HeadlessWindow::show() {
  // Only the first show takes focus; every show clears minimised_ without a Size message and
  // queues Paint.
  if (!visible_) {
    visible_ = true;
    system_.setFocus(true);
  }
  minimised_ = false;
  system_.enqueueInput(make(MessageType::Paint));
}

void HeadlessWindow::setPosition(int x, int y) {
  x_ = x;
  y_ = y;
  Message m = make(MessageType::Move);
  // The Move message carries the client origin, not the outer position.
  clientOrigin(m.x, m.y);
  system_.enqueueInput(m);
}

void HeadlessWindow::setClientSize(int width, int height) {
  clientW_ = clampSide(width);
  clientH_ = clampSide(height);
  Message m = make(MessageType::Size);
  m.x = clientW_;
  m.y = clientH_;
  system_.enqueueInput(m);
}

void HeadlessWindow::focus() {
  // A hidden window cannot take focus.
  if (visible_) system_.setFocus(true);
}

void HeadlessWindow::setMinimised(bool minimised) {
  if (minimised_ == minimised) return;
  minimised_ = minimised;
  // Minimising gives up focus, but restoring does not take it back. A Size message with param 1
  // and a zero size marks the minimise.
  if (minimised) system_.setFocus(false);
  Message m = make(MessageType::Size);
  m.param = minimised ? 1 : 0;
  m.x = minimised ? 0 : clientW_;
  m.y = minimised ? 0 : clientH_;
  system_.enqueueInput(m);
}

void HeadlessWindow::presentFrame(const std::uint32_t* pixels, int width, int height,
                                  int pitchBytes) {
  system_.framePresented(pixels, width, height, pitchBytes);
}

std::unique_ptr<WindowSystem> makeHeadlessWindowSystem() {
  return std::make_unique<HeadlessWindowSystem>();
}

}  // namespace platform
