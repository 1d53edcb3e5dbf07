// Desktop window system on SDL2.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/window/window.h"

namespace platform {

namespace {

constexpr std::size_t kMaxPosted = 4096;

Message make(MessageType type) {
  Message m;
  m.type = type;
  return m;
}

// Virtual-key code of a key event: letters and digits follow the layout, the rest the position.
std::uint32_t virtualKey(const SDL_Keysym& k) {
  if (k.sym >= SDLK_a && k.sym <= SDLK_z) return static_cast<std::uint32_t>('A' + (k.sym - SDLK_a));
  if (k.sym >= SDLK_0 && k.sym <= SDLK_9) return static_cast<std::uint32_t>('0' + (k.sym - SDLK_0));
  const SDL_Scancode s = k.scancode;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return vk::F1 + (s - SDL_SCANCODE_F1);
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) return vk::F1 + 12 + (s - SDL_SCANCODE_F13);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return vk::Numpad0 + 1 + (s - SDL_SCANCODE_KP_1);
  switch (s) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_MINUS: return vk::OemMinus;
    case SDL_SCANCODE_EQUALS: return vk::OemPlus;
    case SDL_SCANCODE_LEFTBRACKET: return vk::OemLBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::OemRBracket;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return vk::OemBackslash;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
    case SDL_SCANCODE_SEMICOLON: return vk::OemSemicolon;
    case SDL_SCANCODE_APOSTROPHE: return vk::OemQuote;
    case SDL_SCANCODE_GRAVE: return vk::OemBacktick;
    case SDL_SCANCODE_COMMA: return vk::OemComma;
    case SDL_SCANCODE_PERIOD: return vk::OemPeriod;
    case SDL_SCANCODE_SLASH: return vk::OemSlash;
    case SDL_SCANCODE_CAPSLOCK: return vk::Capital;
    case SDL_SCANCODE_PRINTSCREEN: return vk::Snapshot;
    case SDL_SCANCODE_SCROLLLOCK: return vk::Scroll;
    case SDL_SCANCODE_PAUSE: return vk::Pause;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_NUMLOCKCLEAR: return vk::NumLock;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
    case SDL_SCANCODE_APPLICATION: case SDL_SCANCODE_MENU: return vk::Apps;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return vk::Menu;
    case SDL_SCANCODE_LGUI: return vk::LWin;
    case SDL_SCANCODE_RGUI: return vk::RWin;
    case SDL_SCANCODE_CLEAR: return vk::Clear;
    default: return 0;
  }
}

// Decodes UTF-8 into 8-bit characters: Latin-1 code points as they are, the rest as '?'.
template <typename Out>
void latin1FromUtf8(const char* s, Out out) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    std::uint32_t cp;
    int extra;
    if (*p < 0x80) { cp = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
    else { ++p; out('?'); continue; }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (*p & 0x3F);
    }
    out(ok && cp < 0x100 ? static_cast<std::uint8_t>(cp) : static_cast<std::uint8_t>('?'));
  }
}

class SdlWindowSystem;

// Wraps the single SDL window along with the renderer and streaming texture that presentFrame
// makes on first use; SdlWindowSystem owns it and frees it before it shuts video down.
class SdlWindow final : public Window {
 public:
  // The window data entries point into the buffers of title_ and className_, so they stay valid
  // only while those strings are neither destroyed nor reallocated.
  SdlWindow(SDL_Window* w, const WindowSpec& spec) : w_(w), title_(spec.title), className_(spec.className) {
    SDL_SetWindowData(w_, "ta.className", const_cast<char*>(className_.c_str()));
    SDL_SetWindowData(w_, "ta.title", const_cast<char*>(title_.c_str()));
  }
  // The texture belongs to the renderer and the renderer to the window, so they are freed in that
  // order.
  ~SdlWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(w_);
  }
  SDL_Window* handle() const { return w_; }

  // createWindow makes the window hidden; raising it here also brings it to the front.
  void show() override {
    SDL_ShowWindow(w_);
    SDL_RaiseWindow(w_);
  }
  void setTitle(const std::string& title) override {
    if (title == title_) return;  // the game sets it every frame
    title_ = title;
    // Assigning title_ may have moved its buffer, so the stored pointer is refreshed after every
    // change.
    SDL_SetWindowData(w_, "ta.title", const_cast<char*>(title_.c_str()));
    SDL_SetWindowTitle(w_, title_.c_str());
  }
  const std::string& title() const override { return title_; }
  const std::string& className() const override { return className_; }

  // These are the frame thicknesses the window manager reports; when SDL cannot tell, all four are
  // 0 and the outer and client geometry coincide.
  void borders(int& top, int& left, int& bottom, int& right) const {
    if (SDL_GetWindowBordersSize(w_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  }
  // x and y are the outer frame's corner, but SDL places the client area, so the left and top
  // borders are added here and taken off again in position().
  void setPosition(int x, int y) override {
    int t, l, b, r;
    borders(t, l, b, r);
    SDL_SetWindowPosition(w_, x + l, y + t);
  }
  void position(int& x, int& y) const override {
    int t, l, b, r;
    borders(t, l, b, r);
    SDL_GetWindowPosition(w_, &x, &y);
    x -= l;
    y -= t;
  }
  // Example: a 640x480 client with borders top 30 and left, bottom and right 1 gives an outer size
  // of 642x511.
  void outerSize(int& width, int& height) const override {
    int t, l, b, r;
    borders(t, l, b, r);
    clientSize(width, height);
    width += l + r;
    height += t + b;
  }
  // Uses the same 1 to 16384 bounds as createWindow and presentFrame.
  void setClientSize(int width, int height) override {
    SDL_SetWindowSize(w_, std::clamp(width, 1, 16384), std::clamp(height, 1, 16384));
  }
  void clientSize(int& width, int& height) const override { SDL_GetWindowSize(w_, &width, &height); }
  bool visible() const override { return SDL_GetWindowFlags(w_) & SDL_WINDOW_SHOWN; }
  bool minimised() const override { return SDL_GetWindowFlags(w_) & SDL_WINDOW_MINIMIZED; }
  // Compares against SDL's keyboard-focus window, so this is false while another application or no
  // window has the focus.
  bool focused() const override { return SDL_GetKeyboardFocus() == w_; }
  void focus() override {
    SDL_RaiseWindow(w_);
    SDL_SetWindowInputFocus(w_);
  }

  // Pitch is in bytes at 4 per ARGB pixel, so a 640-wide frame needs pitchBytes of at least 2560;
  // frames outside 1 to 16384 or with a short pitch are dropped silently.
  void presentFrame(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        pitchBytes / 4 < width)
      return;
    if (!renderer_) {
      // The frame is already in memory: SDL's software renderer shows it with one copy, while
      // a GL renderer without a GPU (Mesa's software GL) costs several times the CPU and about
      // 90 MB. SDL_RENDER_DRIVER still picks another renderer when set.
      const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
      // The software renderer is used only when the render-driver hint is unset or empty.
      const bool software = !(chosen && *chosen);
      // The software renderer would otherwise put its window surface on a GL texture too.
      if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
      // With flags 0 SDL chooses by the hint; if the software renderer cannot be made, the next
      // line retries with any renderer.
      renderer_ = SDL_CreateRenderer(w_, -1, software ? SDL_RENDERER_SOFTWARE : 0);
      if (!renderer_) renderer_ = SDL_CreateRenderer(w_, -1, 0);
      // Without a renderer the frame is dropped, and the next call tries again.
      if (!renderer_) return;
    }
    // The texture always matches the frame size; a new size, or a reset that dropped the texture,
    // rebuilds it.
    if (!texture_ || width != texW_ || height != texH_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, width, height);
      // If creation fails, texW_ and texH_ keep their old values, but the null texture forces
      // another attempt on the next frame.
      if (!texture_) return;
      texW_ = width;
      texH_ = height;
    }
    // pitchBytes passes straight to SDL, so frames with padded rows upload without repacking.
    SDL_UpdateTexture(texture_, nullptr, pixels, pitchBytes);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);  // scaled to the whole client area
    SDL_RenderPresent(renderer_);
  }

  // The renderer's textures (and, on a device reset, the renderer) are gone: drop them so the
  // next frame makes them again, and report the loss once.
  void renderReset(bool device) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (device && renderer_) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    renderReset_ = true;
  }
  bool takeRenderReset() override { return std::exchange(renderReset_, false); }

 private:
  SDL_Window* w_;
  std::string title_, className_;
  // Made on the first presentFrame and again after a device reset.
  SDL_Renderer* renderer_ = nullptr;
  bool renderReset_ = false;
  SDL_Texture* texture_ = nullptr;
  // Size the current texture was created for.
  int texW_ = 0, texH_ = 0;
};

// Main-thread input flows from SDL's queue through translate into pending_, while any thread may
// add to posted_ under mutex_; waitMessage sleeps in SDL or, without the events subsystem, on cv_.
// Only one window is ever created.
class SdlWindowSystem final : public WindowSystem {
 public:
  SdlWindowSystem() {
    // The event queue works without a display; video comes later, on first use.
    eventsReady_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    // Reserves a user event type that postMessage pushes to break SDL_WaitEventTimeout.
    if (eventsReady_) wakeEvent_ = SDL_RegisterEvents(1);
  }
  ~SdlWindowSystem() override {
    // The window is released first, and the cursors after it, so their SDL objects are freed while
    // video is still up.
    window_.reset();
    if (arrow_) SDL_FreeCursor(arrow_);
    if (wait_) SDL_FreeCursor(wait_);
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (eventsReady_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // Video starts on first need and is tried at most once: videoFailed_ is set before the attempt
  // and cleared only on success, so after a failure every later call returns false at once.
  bool initVideo() {
    if (videoReady_) return true;
    if (videoFailed_) return false;  // the reason stays in lastError_
    videoFailed_ = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      lastError_ = std::string("cannot open the display: ") + SDL_GetError();
      return false;
    }
    // SDL falls back to drivers that show nothing; a desktop window there is no window at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An offscreen or dummy driver is accepted only when SDL_VIDEODRIVER named it explicitly,
    // compared without regard to case.
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      lastError_ = "cannot open the display: no X11 or Wayland display (DISPLAY is not set?)";
      return false;
    }
    videoReady_ = true;
    videoFailed_ = false;
    return true;
  }

  // Reports the desktop mode of display 0, or 640x480 when video or the query fails.
  void screenSize(int& width, int& height) override {
    SDL_DisplayMode mode;
    if (initVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    } else {
      width = 640;
      height = 480;
    }
  }
  // Usable bounds of display 0, falling back to the full screen size.
  void workArea(int& width, int& height) override {
    SDL_Rect r;
    if (initVideo() && SDL_GetDisplayUsableBounds(0, &r) == 0) {
      width = r.w;
      height = r.h;
    } else {
      screenSize(width, height);
    }
  }

  // Every window starts hidden, and show() makes it visible.
  Window* createWindow(const WindowSpec& spec) override {
    if (window_) {
      lastError_ = "a window already exists";
      return nullptr;
    }
    if (!initVideo()) return nullptr;
    int sw, sh;
    screenSize(sw, sh);
    int x = spec.x, y = spec.y;
    int w = std::clamp(spec.width, 1, 16384), h = std::clamp(spec.height, 1, 16384);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    switch (spec.mode) {
      // Mode 0 is borderless at the requested position and size.
      case 0:
        flags |= SDL_WINDOW_BORDERLESS;
        break;
      case 1:
        flags |= SDL_WINDOW_RESIZABLE;
        break;
      // Mode 2 covers the usable area of display 0; r starts as the whole screen, so a failed
      // query leaves the full screen.
      case 2: {
        SDL_Rect r{0, 0, sw, sh};
        SDL_GetDisplayUsableBounds(0, &r);
        x = r.x;
        y = r.y;
        w = r.w;
        h = r.h;
        flags |= SDL_WINDOW_BORDERLESS;
        break;
      }
      // Modes 3 and 4 cover the whole screen from its origin.
      case 3:
      case 4:
        x = y = 0;
        w = sw;
        h = sh;
        flags |= SDL_WINDOW_BORDERLESS;
        break;
      // Any other mode gives a plain decorated window at the requested position.
      default:
        break;
    }
    // Mode 1 ignores spec.x and spec.y and centres the outer size: 800x600 on a 1920x1080 screen
    // lands at 560, 240.
    if (spec.mode == 1) {
      x = (sw - w) / 2;
      y = (sh - h) / 2;
    }
    SDL_Window* sw_ = SDL_CreateWindow(spec.title.c_str(), x, y, w, h, flags);
    if (!sw_) {
      lastError_ = std::string("cannot create the window: ") + SDL_GetError();
      return nullptr;
    }
    window_ = std::make_unique<SdlWindow>(sw_, spec);
    // The size asked for is the outer one: take the frame off when the window manager tells it.
    int t, l, b, r;
    window_->borders(t, l, b, r);
    // Only decorated windows are shrunk. Example: an 800x600 outer size with borders 30/1/1/1
    // becomes a 798x569 client area, moved by 1, 30 so the frame's corner stays at x, y.
    if (t + l + b + r > 0 && spec.mode != 0 && spec.mode != 2 && spec.mode != 3 && spec.mode != 4) {
      SDL_SetWindowSize(sw_, std::max(1, w - l - r), std::max(1, h - t - b));
      SDL_SetWindowPosition(sw_, x + l, y + t);
    }
    lastError_.clear();
    // A cursor chosen before video existed is stored only, and is applied now.
    applyCursor();
    return window_.get();
  }
  const std::string& lastError() const override { return lastError_; }

  // Posted messages are handed out before any SDL event that has not been translated yet.
  bool peekMessage(Message& out) override {
    {
      std::lock_guard lock(mutex_);
      if (!posted_.empty()) {
        out = std::move(posted_.front());
        posted_.pop_front();
        return true;
      }
    }
    // Without the events subsystem only posted messages exist.
    if (!eventsReady_) return false;
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) translate(e);
    if (pending_.empty()) return false;
    out = pending_.front();
    pending_.pop_front();
    return true;
  }

  void postMessage(const Message& msg) override {
    bool wake;
    {
      std::lock_guard lock(mutex_);
      // At the cap new messages are dropped, except Quit, so a fast-posting thread cannot grow the
      // queue without bound and a quit request still gets through.
      if (posted_.size() >= kMaxPosted && msg.type != MessageType::Quit) return;
      posted_.push_back(msg);
      // Only a waiter needs waking; the flag is read under the same lock that waitMessage sets it
      // under.
      wake = waiting_;
    }
    if (wake) {
      if (eventsReady_) {
        // The wake event lands in SDL's queue, and translate discards it.
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
      }
      // The condition variable serves the wait used when SDL events are unavailable.
      cv_.notify_all();
    }
  }

  void waitMessage(std::uint32_t timeoutMs) override {
    {
      std::lock_guard lock(mutex_);
      // Returns at once when either queue already holds a message.
      if (!posted_.empty() || !pending_.empty()) return;
      waiting_ = true;  // set before checking SDL, so a post from now on sends a wake-up
    }
    // SDL takes a signed int, so for example UINT32_MAX becomes INT_MAX milliseconds.
    const int t = static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
    if (eventsReady_) {
      SDL_WaitEventTimeout(nullptr, t);  // leaves the event queued for peekMessage
    } else {
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wake-ups and a post made before the wait began.
      cv_.wait_for(lock, std::chrono::milliseconds(t), [&] { return !posted_.empty(); });
    }
    std::lock_guard lock(mutex_);
    // Cleared so that later posts skip the wake-up.
    waiting_ = false;
  }

  std::uint32_t nowMs() override {
    using namespace std::chrono;
    // Truncating to 32 bits gives the wrap at 2^32 milliseconds.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::uint64_t nowUs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
  }
  // The window system's wait has millisecond steps and wakes late by up to one: it takes the
  // whole milliseconds but the last, and a plain sleep the rest (a message arriving then waits
  // at most that long).
  void waitMessageUs(std::uint64_t timeoutUs) override {
    const std::uint64_t deadline = nowUs() + timeoutUs;
    // Example: 5300 us waits 4 ms in waitMessage (5 - 1) and then sleeps whatever is left until
    // the deadline; under 2000 us no window-system wait happens at all.
    if (timeoutUs >= 2000) waitMessage(static_cast<std::uint32_t>(std::min<std::uint64_t>(timeoutUs / 1000 - 1, INT_MAX)));
    {
      std::lock_guard lock(mutex_);
      if (!posted_.empty() || !pending_.empty()) return;
    }
    // An event still in SDL's queue counts as a message, since waitMessage leaves it there.
    if (eventsReady_ && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    const std::uint64_t now = nowUs();
    // If the wait already ran past the deadline, no sleep follows.
    if (now < deadline) std::this_thread::sleep_for(std::chrono::microseconds(deadline - now));
  }

  // When SDL cannot show the box, the caption and text go to stderr instead.
  void messageBox(const std::string& text, const std::string& caption) override {
    // No owner window: the box stands on its own, as the engine's error boxes do.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) != 0)
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }

  void setCursor(CursorShape shape) override {
    shape_ = shape;
    applyCursor();
  }
  void showSystemCursor(bool show) override {
    cursorShown_ = show;
    applyCursor();
  }
  void moveCursor(int screenX, int screenY) override {
    // Without video the request is ignored; the coordinates are global screen pixels.
    if (videoReady_) SDL_WarpMouseGlobal(screenX, screenY);
  }

 private:
  // Cursors are created on first use and kept until destruction; the None shape changes no cursor
  // and only hides it.
  void applyCursor() {
    if (!videoReady_) return;
    if (shape_ == CursorShape::Arrow) {
      if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
      if (arrow_) SDL_SetCursor(arrow_);
    } else if (shape_ == CursorShape::Wait) {
      if (!wait_) wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
      if (wait_) SDL_SetCursor(wait_);
    }
    // The cursor is hidden when showSystemCursor(false) is in effect or the shape is None.
    SDL_ShowCursor(cursorShown_ && shape_ != CursorShape::None ? SDL_ENABLE : SDL_DISABLE);
  }

  void emit(MessageType t) { pending_.push_back(make(t)); }

  // One SDL event becomes zero or more messages (a text event carries up to 32 bytes).
  void translate(const SDL_Event& e) {
    // A wake-up yields no message of its own; the posted message comes from posted_.
    if (e.type == wakeEvent_) return;
    switch (e.type) {
      case SDL_QUIT:
        // Closing the last window brings both a window close and a quit: report it once.
        emit(closeSent_ ? MessageType::Other : MessageType::Close);
        // Cleared so that a later quit with no close before it reports Close again.
        closeSent_ = false;
        return;
      case SDL_WINDOWEVENT:
        translateWindowEvent(e.window);
        return;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The reset is recorded on the window when one exists, and an Other message follows either
        // way.
        if (window_) window_->renderReset(e.type == SDL_RENDER_DEVICE_RESET);
        emit(MessageType::Other);
        return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const std::uint32_t code = virtualKey(e.key.keysym);
        if (code == 0) {
          emit(MessageType::Other);
          return;
        }
        // Alt held, F10, or Alt itself makes a system key message: Alt+F4 arrives as SysKeyDown
        // with key F4.
        const bool sys = (e.key.keysym.mod & KMOD_ALT) || code == vk::F10 || code == vk::Menu;
        Message m = make(down ? (sys ? MessageType::SysKeyDown : MessageType::KeyDown)
                              : (sys ? MessageType::SysKeyUp : MessageType::KeyUp));
        m.key = code;
        // True for auto-repeated key-downs.
        m.repeat = e.key.repeat != 0;
        pending_.push_back(m);
        // Keys that type a control character bring no text event; they type one all the same.
        if (down && !sys &&
            (code == vk::Return || code == vk::Back || code == vk::Tab || code == vk::Escape)) {
          Message c = make(MessageType::Char);
          // The virtual key doubles as the character: Return, Back, Tab and Escape are 0x0D, 0x08,
          // 0x09 and 0x1B, the matching control codes.
          c.ch = code;
          pending_.push_back(c);
        }
        return;
      }
      case SDL_TEXTINPUT:
        // Each decoded character becomes one Char, so a text event holding "é" yields a single
        // Char 0xE9, and an empty text yields none.
        latin1FromUtf8(e.text.text, [&](std::uint8_t ch) {
          Message c = make(MessageType::Char);
          c.ch = ch;
          pending_.push_back(c);
        });
        return;
      case SDL_MOUSEMOTION: {
        Message m = make(MessageType::MouseMove);
        m.x = e.motion.x;
        m.y = e.motion.y;
        pending_.push_back(m);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Middle and extra buttons become Other but still carry the position.
        MessageType t = MessageType::Other;
        if (e.button.button == SDL_BUTTON_LEFT) t = down ? MessageType::LButtonDown : MessageType::LButtonUp;
        if (e.button.button == SDL_BUTTON_RIGHT) t = down ? MessageType::RButtonDown : MessageType::RButtonUp;
        Message m = make(t);
        m.x = e.button.x;
        m.y = e.button.y;
        pending_.push_back(m);
        return;
      }
      default:
        emit(MessageType::Other);
        return;
    }
  }

  void translateWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_CLOSE:
        // Marked so that the SDL_QUIT following this close becomes Other.
        closeSent_ = true;
        emit(MessageType::Close);
        return;
      case SDL_WINDOWEVENT_EXPOSED:
        emit(MessageType::Paint);
        return;
      case SDL_WINDOWEVENT_MOVED: {
        Message m = make(MessageType::Move);
        m.x = w.data1;
        m.y = w.data2;
        pending_.push_back(m);
        return;
      }
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MINIMIZED: {
        Message m = make(MessageType::Size);
        if (w.event == SDL_WINDOWEVENT_MINIMIZED) {
          // param is 1 when minimised, 2 when maximised, and 0 otherwise; a minimise carries no
          // size.
          m.param = 1;
        } else {
          m.x = w.data1;
          m.y = w.data2;
          // The size event does not carry the maximised state, so it is read from the window
          // flags; an id that no longer resolves counts as not maximised.
          SDL_Window* win = SDL_GetWindowFromID(w.windowID);
          m.param = win && (SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED) ? 2 : 0;
        }
        pending_.push_back(m);
        return;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST: {
        const bool gained = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // Each focus change gives two messages: Activate with param 1 or 0, then SetFocus or
        // KillFocus.
        Message a = make(MessageType::Activate);
        a.param = gained ? 1 : 0;
        pending_.push_back(a);
        emit(gained ? MessageType::SetFocus : MessageType::KillFocus);
        return;
      }
      default:
        emit(MessageType::Other);
        return;
    }
  }

  bool eventsReady_ = false, videoReady_ = false, videoFailed_ = false;
  // Starts at the value SDL_RegisterEvents returns on failure, so without a registered type it
  // matches no real event.
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  std::string lastError_;
  std::unique_ptr<SdlWindow> window_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // Capped at kMaxPosted entries, except for Quit messages.
  std::deque<Message> posted_;   // guarded by mutex_; may be filled from other threads
  std::deque<Message> pending_;  // translated, not yet taken; main thread only
  // Guarded by mutex_; true only while waitMessage is blocked.
  bool waiting_ = false;
  // Set by a window close and consumed by the next SDL_QUIT.
  bool closeSent_ = false;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* wait_ = nullptr;
  CursorShape shape_ = CursorShape::Arrow;
  bool cursorShown_ = true;
};

}  // namespace

// The system starts with only the events subsystem; video starts when a window or screen query
// first needs it.
std::unique_ptr<WindowSystem> makeSdlWindowSystem() { return std::make_unique<SdlWindowSystem>(); }

}  // namespace platform
