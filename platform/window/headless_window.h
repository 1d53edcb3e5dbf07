// Headless window system: no window on any screen, a virtual clock that moves only when the
// program waits or sleeps, input that a test or a runner scripts, and every presented frame
// and message box captured. Single-threaded: call it from the thread that runs the engine.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard/gamepad.h"
#include "platform/window/window.h"

namespace platform {

// One physical key as a script names it: the device scan code whose state byte it drives, the
// virtual-key code of its key messages and the character it types (0 for none).
struct KeyStroke {
  std::uint8_t scanCode = 0;
  std::uint32_t vk = 0;
  std::uint8_t ch = 0;
};

// Mouse buttons in device order.
enum class MouseButton : std::uint8_t { Left, Right, Middle, Extra };

struct ScriptEvent {
  enum class Kind : std::uint8_t {
    Message,      // `message` as it stands
    KeyDown,      // key held from now; KeyDown (or SysKeyDown) message, then Char if it types one
    KeyUp,        // key released; KeyUp (or SysKeyUp) message
    MouseMove,    // cursor to client (x, y); the device sees the difference as relative motion
    ButtonDown,   // `button` held
    ButtonUp,     // `button` released
    Wheel,        // wheel turned by `amount` (120 per notch)
    FocusLost,    // the window leaves the foreground: held keys and buttons are released
    FocusGained,  // the window comes back to the foreground
    Close,        // the user closes the window
  };
  Kind kind = Kind::Message;
  Message message;
  KeyStroke key;
  int x = 0, y = 0;
  MouseButton button = MouseButton::Left;
  int amount = 0;

  static ScriptEvent post(const Message& m);
  static ScriptEvent keyDown(const KeyStroke& k);
  static ScriptEvent keyUp(const KeyStroke& k);
  static ScriptEvent mouseMove(int x, int y);
  static ScriptEvent buttonDown(MouseButton b);
  static ScriptEvent buttonUp(MouseButton b);
  static ScriptEvent wheel(int amount);
  static ScriptEvent focusLost();
  static ScriptEvent focusGained();
  static ScriptEvent close();
};

struct RecordedMessageBox {
  std::string text, caption;
};

// What the device layer reads: a snapshot of the scripted input at the moment of the call.
struct HeadlessInputState {
  std::array<std::uint8_t, 256> keys{};     // 0x80 while down, by scan code
  std::array<std::uint8_t, 4> buttons{};    // 0x80 while down
  int cursorX = 0, cursorY = 0;             // client coordinates
  keyboard::PadSet pads{};                  // by slot; they send no messages
};

class HeadlessWindow;

class HeadlessWindowSystem final : public WindowSystem {
 public:
  static constexpr int kScreenWidth = 1024, kScreenHeight = 768;
  static constexpr int kWorkAreaHeight = 728;  // a 40-pixel task bar at the bottom
  // Frame of an overlapped window (mode 1 and other modes above 4): side, caption and bottom.
  static constexpr int kFrameSide = 4, kFrameCaption = 24;
  // Queues drop what comes beyond these (a quit message is always kept).
  static constexpr std::size_t kMaxQueuedMessages = 4096;
  static constexpr std::size_t kMaxRecordedMessageBoxes = 256;

  using FrameCallback = std::function<void(const std::uint32_t* pixels, int width, int height,
                                           std::uint64_t frameNumber)>;

  HeadlessWindowSystem();
  ~HeadlessWindowSystem() override;

  // WindowSystem
  void screenSize(int& width, int& height) override;
  void workArea(int& width, int& height) override;
  Window* createWindow(const WindowSpec& spec) override;
  const std::string& lastError() const override { return lastError_; }
  bool peekMessage(Message& out) override;
  void postMessage(const Message& msg) override;
  void waitMessage(std::uint32_t timeoutMs) override;
  std::uint32_t nowMs() override { return static_cast<std::uint32_t>(now_); }
  std::uint64_t nowUs() override { return now_ * 1000; }
  void sleepMs(std::uint32_t ms) override;
  void messageBox(const std::string& text, const std::string& caption) override;
  void setCursor(CursorShape shape) override { cursorShape_ = shape; }
  void showSystemCursor(bool show) override { cursorShown_ = show; }
  void moveCursor(int screenX, int screenY) override;

  // Script. Events due at the same time are released in the order they were scheduled; an
  // event scheduled at or before the current time (or frame) is released at once.
  void push(const ScriptEvent& e);
  void scheduleAt(std::uint64_t timeMs, const ScriptEvent& e);
  void scheduleAtFrame(std::uint64_t frame, const ScriptEvent& e);  // after `frame` presents
  std::size_t pendingScriptEvents() const { return byTime_.size() + byFrame_.size(); }
  // Device state set directly, with no message.
  void setKey(std::uint8_t scanCode, bool down);
  void clearKeys();
  // A gamepad in a slot (0 to kMaxPads - 1) from now on: plugged in, held, moved or, with
  // `connected` false, unplugged (its buttons and axes then read as zero). Other slots: ignored.
  void setPad(int slot, const keyboard::PadState& pad);

  // Clock.
  void setTime(std::uint64_t ms);  // forward only; releases what became due
  std::uint64_t time() const { return now_; }
  void advance(std::uint32_t ms) { sleepMs(ms); }

  // Captured output.
  std::uint64_t presentedFrames() const { return presented_; }
  const std::vector<std::uint32_t>& lastFrame() const { return lastFrame_; }  // packed rows
  int lastFrameWidth() const { return lastWidth_; }
  int lastFrameHeight() const { return lastHeight_; }
  void onFrame(FrameCallback cb) { frameCallback_ = std::move(cb); }
  const std::vector<RecordedMessageBox>& messageBoxes() const { return boxes_; }
  std::uint64_t messageBoxCount() const { return boxCount_; }
  CursorShape cursorShape() const { return cursorShape_; }
  bool systemCursorShown() const { return cursorShown_; }
  void cursorScreenPosition(int& x, int& y) const { x = cursorScreenX_; y = cursorScreenY_; }
  HeadlessWindow* window() { return window_.get(); }
  std::size_t queuedMessages() const { return posted_.size() + input_.size(); }

  // For the input devices.
  const HeadlessInputState& inputState() const { return state_; }
  // Relative motion and wheel since the previous call, then zeroed.
  void takeMouseMotion(std::int32_t& dx, std::int32_t& dy, std::int32_t& dz);
  bool inForeground() const;
  // Grows by one every time the window leaves the foreground.
  std::uint64_t focusLossCount() const { return focusLosses_; }

 private:
  friend class HeadlessWindow;
  void apply(const ScriptEvent& e);
  void enqueueInput(const Message& m);
  void releaseDueByTime();
  void releaseDueByFrame();
  void setFocus(bool focused);
  void framePresented(const std::uint32_t* pixels, int width, int height, int pitchBytes);

  std::string lastError_;
  std::uint64_t now_ = 0;  // virtual milliseconds; nowMs() wraps it like a real timer
  std::deque<Message> posted_;  // retrieved before window and input messages
  std::deque<Message> input_;
  // Ordered by due time, then by scheduling order.
  std::multimap<std::uint64_t, ScriptEvent> byTime_;
  std::multimap<std::uint64_t, ScriptEvent> byFrame_;
  HeadlessInputState state_;
  std::int64_t motionX_ = 0, motionY_ = 0, motionZ_ = 0;
  std::uint64_t focusLosses_ = 0;
  std::unique_ptr<HeadlessWindow> window_;
  std::uint64_t presented_ = 0;
  std::vector<std::uint32_t> lastFrame_;
  int lastWidth_ = 0, lastHeight_ = 0;
  FrameCallback frameCallback_;
  std::vector<RecordedMessageBox> boxes_;
  std::uint64_t boxCount_ = 0;
  CursorShape cursorShape_ = CursorShape::Arrow;
  bool cursorShown_ = true;
  int cursorScreenX_ = 0, cursorScreenY_ = 0;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(HeadlessWindowSystem& system, const WindowSpec& spec, int x, int y, int width,
                 int height);
  void show() override;
  void setTitle(const std::string& title) override { title_ = title; }
  const std::string& title() const override { return title_; }
  const std::string& className() const override { return className_; }
  void setPosition(int x, int y) override;
  void position(int& x, int& y) const override { x = x_; y = y_; }
  void outerSize(int& width, int& height) const override;
  void setClientSize(int width, int height) override;
  void clientSize(int& width, int& height) const override { width = clientW_; height = clientH_; }
  bool visible() const override { return visible_; }
  bool minimised() const override { return minimised_; }
  bool focused() const override { return focused_; }
  void focus() override;
  void presentFrame(const std::uint32_t* pixels, int width, int height, int pitchBytes) override;

  int mode() const { return mode_; }
  // Client-area origin in screen coordinates.
  void clientOrigin(int& x, int& y) const;
  void setMinimised(bool minimised);

 private:
  friend class HeadlessWindowSystem;
  bool framed() const;
  HeadlessWindowSystem& system_;
  int mode_;
  std::string title_, className_;
  int x_, y_, clientW_, clientH_;
  bool visible_ = false, minimised_ = false, focused_ = false;
};

}  // namespace platform
