// The substitute engine's state, shared by its command files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/test_engine.h"

namespace test_engine::detail {

struct Image {
  std::string fileName;
  int width = 0, height = 0;
};

struct Corner {
  float x, y;
};

struct SpriteRecord {
  float x = 0, y = 0;
  int offsetX = 0, offsetY = 0;
  int width = 0, height = 0;
  float scaleX = 1, scaleY = 1;
  int sizeX = 0, sizeY = 0;
  float angle = 0;
  int image = 0;
  int lastHit = 0;
  int kind = 0;
  int frameWidth = 0, frameHeight = 0, frameCount = 0, across = 0, down = 0;
  int frame = 0;  // zero-based
  Corner quad[4] = {};
};

struct Sound {
  std::string fileName;
  int plays = 0;
};

struct MusicTrack {
  std::string fileName;
  bool playing = false;
  bool atTop = true;
  int startsFromTop = 0;
};

struct Engine {
  std::map<std::string, Image> imageFiles;
  std::map<std::string, bool> mediaFiles;
  // Numbered objects, in creation order as the engine keeps them.
  std::vector<std::pair<int, Image>> images;
  std::vector<std::pair<int, SpriteRecord>> sprites;
  std::vector<std::pair<int, Sound>> sounds;
  std::vector<std::pair<int, MusicTrack>> music;

  std::uint32_t colourKey = 0xFF000000;
  int syncRate = 0;
  bool syncOn = false;
  bool escapeKeyEnabled = true;
  bool quitRequested = false;
  bool ranAway = false;
  std::uint32_t clockMs = 0;
  int syncCount = 0;
  int pass = 0;
  std::map<int, unsigned> keys;
  int closeBeforePass = 0;
  std::function<void(int)> passHook;
  std::string windowTitle;
  std::string lastStr;

  std::vector<Call> calls;
  std::vector<std::int32_t> errors;
  std::int32_t errorHolder = 0;
};

Engine& State();

// Reports an error code through the core's error sink and remembers it.
void Fail(std::int32_t code);

inline void Append(std::ostringstream& out, int v) { out << v; }
inline void Append(std::ostringstream& out, float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  out << buffer;
}
inline void Append(std::ostringstream& out, const char* v) {
  if (v == nullptr) {
    out << "null";
  } else {
    out << '"' << v << '"';
  }
}

// Records "Name(a, b, ...)" in the log.
template <typename... Args>
void Record(const char* name, Args... args) {
  std::ostringstream out;
  out << name << '(';
  bool first = true;
  auto add = [&](auto arg) {
    if (!first) out << ", ";
    first = false;
    Append(out, arg);
  };
  (add(args), ...);
  (void)add;  // unused for calls without arguments
  out << ')';
  State().calls.push_back({State().pass, out.str()});
}

template <typename T>
T* Find(std::vector<std::pair<int, T>>& table, int id) {
  for (auto& [number, record] : table) {
    if (number == id) return &record;
  }
  return nullptr;
}

template <typename T>
void Remove(std::vector<std::pair<int, T>>& table, int id) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->first == id) {
      table.erase(it);
      return;
    }
  }
}

inline bool InIdRange(int id) { return id >= 1 && id <= 22000000; }

// Truncation toward zero that stays defined for values int cannot hold.
int Trunc(float v);

// Re-reads a sprite's cached image size; a missing image gives -1 by -1.
void RefreshSpriteSize(SpriteRecord& sprite);
void RefreshSpriteImages();
// Loads a file into an image, replacing what the number held; false when it failed.
bool LoadImageFile(const char* fileName, int imageId);

}  // namespace test_engine::detail
