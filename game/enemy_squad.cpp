#include "game/enemy_squad.h"

#include "engine/tread.h"
#include "game/game_ids.h"
#include "game/game_state.h"

namespace {

// Distance between two sprites' truncated positions, in single precision. The squares are
// taken in floating point: an integer square would overflow for sprites far off-screen.
float Distance(int a, int b) {
  const double ax = SpriteX(a);
  const double bx = SpriteX(b);
  const double ay = SpriteY(a);
  const double by = SpriteY(b);
  const float dx = static_cast<float>(ax - bx);
  const float dy = static_cast<float>(ay - by);
  const float dx2 = dx * dx;
  const float dy2 = dy * dy;
  return Sqrt(dx2 + dy2);
}

bool IsPair(int k) { return k >= 1 && k <= 3; }

// Creates tank e from a three-frame strip, turning about its centre. On a restart the
// creation fails because the sprite exists; the offset still applies.
void CreateTank(int e, const char* strip) {
  CreateAnimatedSprite(e, strip, 3, 1, e);
  const int halfWidth = SpriteWidth(e) / 2;
  const int halfHeight = SpriteHeight(e) / 2;
  OffsetSprite(e, halfWidth, halfHeight);
}

// y is drawn before x: the order of the draws fixes where each tank appears for a seed.
void PlaceShy(int e) {
  const int y = Rnd(400);
  const int x = Rnd(600) + 50;
  SetSprite(e, x, y, e);
}

void PlaceStalker(int e) {
  const int y = Rnd(400);
  const int x = Rnd(300) + 10;
  SetSprite(e, x, y, e);
}

// One shot hit costs 10 health; the hit that reaches exactly 0 kills.
void TakeShot(int e) {
  GameState& game = Game();
  if (SpriteCollision(kShotSprite, e)) {
    game.enemyHealth[e] -= 10;
    DeleteSprite(kShotSprite);
  }
}

void CountKill(int e) {
  GameState& game = Game();
  if (game.enemyHealth[e] == 0) {
    game.kills += 1;
    game.enemyHealth[e] = -1;
  }
}

void ShowHealth(int e, int shift) {
  if (SpriteExist(e)) {
    const int x = SpriteX(e) + shift;
    const int y = SpriteY(e) + shift;
    Text(x, y, Str(Game().enemyHealth[e]));
  }
}

}  // namespace

void EnemySquad::SetUp() {
  for (int e = 1; e <= 3; ++e) {
    CreateTank(e, "enemy.bmp");
    PlaceShy(e);
  }
  for (int e = 4; e <= 6; ++e) {
    CreateTank(e, "enemy3.bmp");
    PlaceStalker(e);
  }
  LoadSound("Crash.wav", kCrashSound);
  LoadMusic("song.mp3", kSongMusic);

  GameState& game = Game();
  for (int e = 1; e <= 6; ++e) game.enemyHealth[e] = 100;
  game.playerHealth = 100;
}

void EnemySquad::RamCheck() {
  GameState& game = Game();
  for (int e = 1; e <= 6; ++e) {
    MoveSprite(e, 6);  // full speed; ApplyHealthBand takes the damage slow-down off again
    if (SpriteCollision(kTankSprite, e) == 1) {
      RotateSprite(e, -SpriteAngle(e));  // mirrored: the tank bounces off sideways
      game.playerHealth -= 1;
      if (game.playerHealth > 0) PlaySound(kCrashSound);
    }
  }
  // One and a half points per kill; frozen while the player is down.
  if (game.playerHealth > 0) game.score = game.kills + game.kills / 2;
}

void EnemySquad::SensePair(int k) {
  if (!IsPair(k)) return;
  GameState& game = Game();
  const int a = k;      // shy enemy
  const int b = k + 3;  // stalker enemy

  const float dA = Distance(a, kTankSprite);
  TakeShot(a);
  if (k == 1) ShowHealth(a, 10);
  CountKill(a);
  // Later rules win: a weak player beats a near one, which beats wandering. When none
  // applies the state stays as it was.
  if (SpriteCollision(kShotSprite, a) == 0 && SpriteCollision(kTankSprite, a) == 0 &&
      dA > 100 && game.playerHealth > 25) {
    game.enemyState[a] = Wander;
  }
  if (dA < 100) game.enemyState[a] = Evade;
  const int weakPlayer = (k == 3) ? 50 : 25;  // enemy 3 starts hunting earlier
  if (game.playerHealth < weakPlayer) game.enemyState[a] = Seek;

  const float dBS = Distance(b, kShotSprite);  // a missing shot reads as (-1, -1)
  const float dB = Distance(b, kTankSprite);
  TakeShot(b);
  if (k == 1) ShowHealth(b, 15);
  CountKill(b);
  // Dodging the shot beats hunting a near player, which beats wandering.
  if (dB > 150) game.enemyState[b] = Wander;
  if (dB < 150) game.enemyState[b] = Seek;
  if (dBS < 50) game.enemyState[b] = Evade;
}

void EnemySquad::ApplyHealthBand(int k) {
  if (!IsPair(k)) return;
  const GameState& game = Game();
  for (int e : {k, k + 3}) {
    const int h = game.enemyHealth[e];
    if (h <= 33) {
      SetSpriteFrame(e, 3);
      MoveSprite(e, -4);
    }
    if (h >= 34 && h <= 66) {
      SetSpriteFrame(e, 2);
      MoveSprite(e, -2);
    }
    if (h >= 67) SetSpriteFrame(e, 1);
  }
}

void EnemySquad::DecidePair(int k) {
  if (!IsPair(k)) return;
  // Both kinds seek the player; the shy one evades the player, the stalker the shot.
  Decide(k, kTankSprite, kTankSprite);
  Decide(k + 3, kShotSprite, kShotSprite);
}

void EnemySquad::Decide(int e, int levelReference, int threat) {
  switch (Game().enemyState[e]) {
    case Wander:
      RotateSprite(e, SpriteAngle(e) + Rnd(45));  // 0 to 45 degrees clockwise
      break;
    case Seek:
      SeekFrom(e, kTankSprite, levelReference);
      break;
    case Evade:
      EvadeFrom(e, threat);
      break;
  }
}

// Each rule reads the positions anew and overrides the heading set before it. Several
// cases (straight below, straight above, level to either side) do not head towards the
// reference; that is how the enemies have always behaved.
void EnemySquad::SeekFrom(int e, int r, int levelReference) {
  RotateSprite(e, 11);
  if (SpriteX(r) < SpriteX(e) && SpriteY(r) < SpriteY(e)) RotateSprite(e, 315);
  if (SpriteX(r) > SpriteX(e) && SpriteY(r) > SpriteY(e)) RotateSprite(e, 135);
  if (SpriteY(r) == SpriteY(e) && SpriteX(r) < SpriteX(e)) RotateSprite(e, 90);
  if (SpriteX(r) > SpriteX(e) && SpriteY(r) < SpriteY(e)) RotateSprite(e, 45);
  if (SpriteX(r) < SpriteX(e) && SpriteY(r) > SpriteY(e)) RotateSprite(e, 225);
  if (SpriteX(r) == SpriteX(e) && SpriteY(r) > SpriteY(e)) RotateSprite(e, 270);
  if (SpriteY(r) == SpriteY(e) && SpriteX(levelReference) < SpriteX(e)) RotateSprite(e, 90);
}

// The later rules override the first two: the result is 180 with the threat to the left,
// 0 with it to the right, and the heading is kept when both share the same x.
void EnemySquad::EvadeFrom(int e, int threat) {
  if (SpriteX(threat) < SpriteX(e) && SpriteY(threat) < SpriteY(e)) RotateSprite(e, 135);
  if (SpriteX(threat) > SpriteX(e) && SpriteY(threat) > SpriteY(e)) RotateSprite(e, 315);
  if (SpriteX(threat) < SpriteX(e)) RotateSprite(e, 180);
  if (SpriteX(threat) > SpriteX(e)) RotateSprite(e, 0);
}

void EnemySquad::WrapAround() {
  // Each test reads the position anew. Unlike the player's tank, x = 0 does not wrap.
  for (int e = 1; e <= 6; ++e) {
    if (SpriteX(e) > 640) SetSprite(e, 10, SpriteY(e), e);
    if (SpriteX(e) < 0) SetSprite(e, 630, SpriteY(e), e);
    if (SpriteY(e) < 0) SetSprite(e, SpriteX(e), 470, e);
    if (SpriteY(e) > 480) SetSprite(e, SpriteX(e), 10, e);
  }
}

void EnemySquad::RespawnOrPark() {
  GameState& game = Game();
  bool allDead = true;
  for (int e = 1; e <= 6; ++e) {
    if (game.enemyHealth[e] >= 0) allDead = false;
  }
  // No respawn while the player is down. Headings, states and kills carry over.
  if (allDead && game.playerHealth > 0) {
    for (int e = 1; e <= 3; ++e) PlaceShy(e);
    for (int e = 4; e <= 6; ++e) PlaceStalker(e);
    for (int e = 1; e <= 6; ++e) game.enemyHealth[e] = 100;
  }
  // Dead tanks wait out of sight and out of the shot's reach.
  for (int e = 1; e <= 6; ++e) {
    if (game.enemyHealth[e] < 0) SetSprite(e, 1000, 1000, e);
  }
}
