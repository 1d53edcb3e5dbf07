// One numbered music: a media file played through its own media graph, or a CD track.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/graph.h"

struct MusicEntry {
  std::int32_t kind = 0;  // 0 media file, 1 CD track
  // Media file only. The graph is the control, events, seeking, audio and position interfaces
  // in one; a CD track has none.
  std::unique_ptr<media::Graph> graph;
  std::int32_t track = 0;  // CD track only
  std::uint8_t paused = 0;
  std::uint8_t playing = 0;
  std::uint8_t looping = 0;
  std::int32_t volume = 0;
  std::int32_t speed = 0;
};

constexpr std::int32_t kMusicMediaFile = 0;
constexpr std::int32_t kMusicCdTrack = 1;
