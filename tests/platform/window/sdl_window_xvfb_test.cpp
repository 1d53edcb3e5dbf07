// A real window on an X server (run by run-xvfb.sh): frame shown, key and mouse input seen by
// the message queue and the input devices, and a close from the window manager's side.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keyboard/input_devices.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/window/window.h"

bool sendX11Close(SDL_Window* window);

namespace platform {
namespace {

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The colour of one screen pixel as "#RRGGBB", read back from the X server.
std::string screenPixel(int x, int y) {
  const std::string out = run("import -window root -depth 8 -crop 1x1+" + std::to_string(x) + "+" +
                              std::to_string(y) + " txt:- 2>/dev/null");
  const auto hash = out.find('#', out.find('\n'));
  return hash == std::string::npos ? out : out.substr(hash, 7);
}

struct Pump {
  WindowSystem& ws;
  std::vector<Message> seen;
  // Pumps messages until `want` arrives or two seconds pass.
  bool until(MessageType want, std::uint32_t key = 0) {
    const std::uint32_t start = ws.nowMs();
    while (ws.nowMs() - start < 2000) {
      Message m;
      while (ws.peekMessage(m)) {
        seen.push_back(m);
        if (m.type == want && (key == 0 || m.key == key)) return true;
      }
      ws.waitMessage(20);
    }
    return false;
  }
  void settle(std::uint32_t ms) {
    const std::uint32_t start = ws.nowMs();
    Message m;
    while (ws.nowMs() - start < ms) {
      while (ws.peekMessage(m)) seen.push_back(m);
      ws.waitMessage(10);
    }
  }
};

SDL_Window* sdlWindow(const std::string& title) {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (title == SDL_GetWindowTitle(w)) return w;
  return nullptr;
}

TEST(SdlWindowOnX, PresentsSeesInputAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run through run-xvfb.sh)";
  auto ws = makeSdlWindowSystem();
  WindowSpec spec;
  spec.mode = 1;
  spec.width = 320;
  spec.height = 240;
  spec.title = "ta window test";
  spec.className = "ta window test12345";
  Window* win = ws->createWindow(spec);
  ASSERT_NE(win, nullptr) << ws->lastError();
  EXPECT_EQ(win->title(), spec.title);
  EXPECT_EQ(win->className(), spec.className);
  int sw, sh, x, y, ow, oh;
  ws->screenSize(sw, sh);
  win->position(x, y);
  win->outerSize(ow, oh);
  EXPECT_EQ(x, (sw - ow) / 2);  // centred
  EXPECT_EQ(y, (sh - oh) / 2);

  win->show();
  Pump pump{*ws, {}};
  ASSERT_TRUE(pump.until(MessageType::Paint));
  SDL_Window* sdl = sdlWindow(spec.title);
  ASSERT_NE(sdl, nullptr);
  int cx, cy, cw, ch;
  SDL_GetWindowPosition(sdl, &cx, &cy);
  win->clientSize(cw, ch);

  // Left half red, right half blue, 64x48 shown over the whole client area.
  std::vector<std::uint32_t> frame(64 * 48);
  for (int i = 0; i < 64 * 48; ++i) frame[i] = (i % 64) < 32 ? 0xFFFF0000u : 0xFF0000FFu;
  win->presentFrame(frame.data(), 64, 48, 64 * 4);
  pump.settle(300);  // the X server draws asynchronously
  EXPECT_EQ(screenPixel(cx + cw / 4, cy + ch / 2), "#FF0000");
  EXPECT_EQ(screenPixel(cx + 3 * cw / 4, cy + ch / 2), "#0000FF");

  // A renderer reset is reported once; the next frame makes a new renderer and shows.
  EXPECT_FALSE(win->takeRenderReset());
  SDL_Event reset{};
  reset.type = SDL_RENDER_DEVICE_RESET;
  ASSERT_EQ(SDL_PushEvent(&reset), 1);
  pump.settle(100);
  EXPECT_TRUE(win->takeRenderReset());
  EXPECT_FALSE(win->takeRenderReset());
  for (auto& p : frame) p = 0xFF00FF00u;
  win->presentFrame(frame.data(), 64, 48, 64 * 4);
  pump.settle(300);
  EXPECT_EQ(screenPixel(cx + cw / 4, cy + ch / 2), "#00FF00");

  // Keys: the pointer over the window gives it the keyboard.
  run("xdotool mousemove " + std::to_string(cx + cw / 2) + " " + std::to_string(cy + ch / 2));
  win->focus();
  ASSERT_TRUE(pump.until(MessageType::SetFocus) || win->focused());
  auto dev = keyboard::makeSdlInputDevices();
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->acquireKeyboard(), keyboard::ReadResult::Ok);
  EXPECT_EQ(dev->acquireMouse(), keyboard::ReadResult::Ok);

  run("xdotool key Escape");
  EXPECT_TRUE(pump.until(MessageType::KeyDown, vk::Escape));
  run("xdotool keydown Up");
  std::uint8_t keys[256];
  EXPECT_TRUE(pump.until(MessageType::KeyDown, vk::Up));
  ASSERT_EQ(dev->readKeyboard(keys), keyboard::ReadResult::Ok);
  EXPECT_EQ(keys[keyboard::scan::Up], keyboard::kKeyDown);
  run("xdotool keyup Up");
  EXPECT_TRUE(pump.until(MessageType::KeyUp, vk::Up));
  ASSERT_EQ(dev->readKeyboard(keys), keyboard::ReadResult::Ok);
  EXPECT_EQ(keys[keyboard::scan::Up], 0);

  keyboard::MouseState mouse;
  dev->readMouse(mouse);  // start from zero
  run("xdotool mousemove_relative -- 10 -6");
  EXPECT_TRUE(pump.until(MessageType::MouseMove));
  ASSERT_EQ(dev->readMouse(mouse), keyboard::ReadResult::Ok);
  EXPECT_EQ(mouse.x, 10);
  EXPECT_EQ(mouse.y, -6);

  ASSERT_TRUE(sendX11Close(sdl));
  EXPECT_TRUE(pump.until(MessageType::Close));
}

}  // namespace
}  // namespace platform
