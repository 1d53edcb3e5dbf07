// The game's program-wide state. Everything here lives for the whole run; PlayerTank and
// EnemySquad only group routines and keep no data of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Behaviour states of an enemy tank.
constexpr std::int32_t Wander = 0;  // turn a little at random
constexpr std::int32_t Seek = 1;    // head towards the player
constexpr std::int32_t Evade = 2;   // move away from the player (shy) or the shot (stalker)

struct GameState {
  std::int32_t playerHealth = 100;  // may go below zero
  // Entries 1 to 6 are enemy tanks 1 to 6; entry 0 is unused. -1 marks a dead enemy.
  std::array<std::int32_t, 7> enemyHealth = {0, 100, 100, 100, 100, 100, 100};
  std::int32_t kills = 0;  // never reset
  std::int32_t score = 0;  // never reset
  std::array<std::int32_t, 7> enemyState = {Wander, Wander, Wander, Wander,
                                             Wander, Wander, Wander};  // never reset
  std::int32_t playerAngle = 0;  // whole degrees, unbounded; never reset
  // Frames since the last behaviour decision. Belongs to GameMain's loop; kept here so that
  // tests can watch it.
  std::int32_t decisionTick = 0;
};

// The one game state of the program.
GameState& Game();

// One line of the scores after a number of frames, as runs print and recordings end with:
// "state frames=360 kills=2 score=3 health=36 angle=690 enemies=100,100,100,100,100,100".
std::string DescribeGameState(std::uint32_t frames);

// The media files the game reads, null-terminated.
extern const char* const kGameMediaFiles[];

// Puts every value back to its initial value (a fresh program start); for tests that run the
// game more than once in one process.
void ResetGame();
