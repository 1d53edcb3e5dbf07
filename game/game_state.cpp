#include "game/game_state.h"

namespace {
GameState g_game;
}  // namespace

GameState& Game() { return g_game; }

void ResetGame() { g_game = GameState{}; }
