// Window, message queue, message box, cursors and clock: the operating-system services the
// engine core is written against. Two backends share this interface: SDL2 on a desktop, and a
// headless one (no window, a virtual clock, scripted events) for tests and the headless runner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Virtual-key codes carried by key messages (the values the core's window procedure compares).
namespace vk {
constexpr std::uint32_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                        Menu = 0x12, Escape = 0x1B, Space = 0x20, Left = 0x25, Up = 0x26,
                        Right = 0x27, Down = 0x28, F4 = 0x73;
}

enum class MessageType : std::uint8_t {
  Close,
  Destroy,
  KeyDown,
  KeyUp,
  SysKeyDown,
  SysKeyUp,
  Char,
  EraseBackground,
  Paint,
  Move,
  Size,
  Sizing,
  Moving,
  MouseMove,
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  Activate,
  SetText,
  ShowCursor,  // param 0 hides, 1 shows the system cursor
  Quit,        // param is the exit code
  Other,
};

struct Message {
  MessageType type = MessageType::Other;
  std::uint32_t key = 0;   // virtual-key code (key messages)
  std::uint32_t ch = 0;    // character code (Char), 8-bit
  int x = 0, y = 0;        // client coordinates (mouse messages)
  int param = 0;           // ShowCursor flag, Quit exit code, Activate state
  std::string text;        // SetText
};

enum class CursorShape : std::uint8_t { Arrow, Wait, None };

struct WindowSpec {
  int mode = 1;  // 0 hidden popup, 1 overlapped with caption/frame/min/max, 2 work area, 3-4 screen
  int x = 0, y = 0;
  int width = 640, height = 480;  // outer size, frame included
  std::string title;
  std::string className;
};

class Window;

// One per process. Owns the queue and the clock; creates at most one window.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  virtual void screenSize(int& width, int& height) = 0;
  virtual void workArea(int& width, int& height) = 0;
  // Null when the window cannot be created (the reason is in lastError()).
  virtual Window* createWindow(const WindowSpec& spec) = 0;
  virtual const std::string& lastError() const = 0;

  // Removes the next message, translating window-system events into messages. False when empty.
  virtual bool peekMessage(Message& out) = 0;
  virtual void postMessage(const Message& msg) = 0;
  void postQuit(int exitCode) {
    Message m;
    m.type = MessageType::Quit;
    m.param = exitCode;
    postMessage(m);
  }
  // Sleeps until a message is available or timeoutMs passes. Headless: advances the clock.
  virtual void waitMessage(std::uint32_t timeoutMs) = 0;

  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual std::uint32_t nowMs() = 0;
  virtual void sleepMs(std::uint32_t ms) = 0;

  // Blocks until closed on a desktop; headless records the text and returns.
  virtual void messageBox(const std::string& text, const std::string& caption) = 0;

  virtual void setCursor(CursorShape shape) = 0;
  virtual void showSystemCursor(bool show) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void show() = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual const std::string& title() const = 0;
  virtual const std::string& className() const = 0;
  virtual void setPosition(int x, int y) = 0;
  virtual void position(int& x, int& y) const = 0;
  // Client area (the drawable part, frame excluded).
  virtual void setClientSize(int width, int height) = 0;
  virtual void clientSize(int& width, int& height) const = 0;
  virtual bool visible() const = 0;
  virtual bool minimised() const = 0;
  virtual bool focused() const = 0;
  virtual void focus() = 0;
  // Shows a 32-bit ARGB frame (row pitch in bytes) scaled to the client area.
  virtual void presentFrame(const std::uint32_t* pixels, int width, int height, int pitchBytes) = 0;
};

std::unique_ptr<WindowSystem> makeSdlWindowSystem();
std::unique_ptr<WindowSystem> makeHeadlessWindowSystem();

}  // namespace platform
