#include "game/game_main.h"

#include "engine/tread.h"
#include "game/enemy_squad.h"
#include "game/game_ids.h"
#include "game/game_state.h"
#include "game/player_tank.h"

void GameMain() {
  GameState& game = Game();
  PlayerTank player;
  EnemySquad squad;

  SyncOn();  // the loop presents each frame itself with Sync
  SyncRate(60);
  SetImageColorKey(255, 0, 255);  // magenta is transparent in every image loaded from here on
  DisableEscapeKey();             // the loop handles Escape itself
  Randomize(Timer());

  LoadImage("topbottom.bmp", kTopBottomImage);
  LoadImage("walls.bmp", kSideWallImage);
  SetSprite(kTopWallSprite, 0, -3, kTopBottomImage);
  SetSprite(kBottomWallSprite, 0, 479, kTopBottomImage);
  SetSprite(kLeftWallSprite, -3, 0, kSideWallImage);
  SetSprite(kRightWallSprite, 639, 0, kSideWallImage);

  player.SetUp();
  squad.SetUp();
  game.decisionTick = 0;

  // The order matters: the sense routines see the tank after this frame's move; pair 2 is
  // sensed before the squad's forward drive, pairs 1 and 3 after it.
  while (ContinueLoop()) {
    game.decisionTick += 1;
    player.Drive();
    player.KeepInArena();
    squad.SensePair(2);
    squad.RamCheck();
    squad.DrawHud();
    squad.SensePair(1);
    squad.SensePair(3);
    squad.ApplyHealthBand(2);
    squad.ApplyHealthBand(1);
    squad.ApplyHealthBand(3);
    squad.WrapAround();
    squad.RespawnOrPark();

    // States chosen by the sense routines take effect only here, every 50th frame.
    if (game.decisionTick >= 50) {
      squad.DecidePair(1);
      squad.DecidePair(2);
      squad.DecidePair(3);
      game.decisionTick = 0;
    }

    // Restart repeats while the key is held; kills, score and headings carry over.
    if (ControlKey()) {
      player.SetUp();
      squad.SetUp();
    }

    if (EscapeKey()) break;  // this frame is not presented

    Sync();
  }

  // Unused ids are harmless: the engine records an error code and does nothing else.
  for (int id = 1; id <= kLastTornDownId; ++id) {
    DeleteSprite(id);
    DeleteImage(id);
  }
}
