/*
 * Keeps the one GameState of the program in a file-local variable, hands it out by reference
 * through Game(), and can reset it or print its scores as one line.
 */
#include "game/game_state.h"

#include <cstdio>

namespace {
GameState g_game;
}  // namespace

GameState& Game() { return g_game; }

// Assigning a value-initialised GameState gives every field its default member initialiser again.
void ResetGame() { g_game = GameState{}; }

const char* const kGameMediaFiles[] = {"topbottom.bmp", "walls.bmp", "tank.bmp", "shot.bmp",
                                       "enemy.bmp",     "enemy3.bmp", "lazer.wav", "Crash.wav",
                                       "song.mp3",      nullptr};

std::string DescribeGameState(std::uint32_t frames) {
  const GameState& g = Game();
  char line[192];
  std::snprintf(line, sizeof line,
                "state frames=%u kills=%d score=%d health=%d angle=%d enemies=%d,%d,%d,%d,%d,%d",
                frames, g.kills, g.score, g.playerHealth, g.playerAngle, g.enemyHealth[1],
                g.enemyHealth[2], g.enemyHealth[3], g.enemyHealth[4], g.enemyHealth[5],
                g.enemyHealth[6]);
  return line;
}
