// EnemySquad::DrawHud: the heads-up display, drawn anew from the game state every frame.
#include "engine/tread.h"
#include "game/enemy_squad.h"
#include "game/game_ids.h"
#include "game/game_state.h"

void EnemySquad::DrawHud() {
  const GameState& game = Game();
  Text(3, 1, "Press Space to Shoot");
  SetWindowTitle("Tread Arena v2.1");
  Text(10, 30, "Kills: ");
  Text(60, 30, Str(game.kills));
  Text(320, 1, "Health: ");
  Text(375, 1, Str(game.playerHealth));
  Text(320, 19, "Score: ");
  Text(370, 19, Str(game.score));
  // PlayMusic leaves a playing track alone, so the song plays once through while the player
  // lives. At exactly 0 health the music is left as it is.
  if (game.playerHealth > 0) PlayMusic(kSongMusic);
  if (game.playerHealth < 0) StopMusic(kSongMusic);
}
