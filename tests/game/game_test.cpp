// Scripted runs of the whole game against the recording substitute engine. Every run uses the
// same seed (the virtual clock starts at 1000 and the game seeds the generator with Timer()),
// so enemy start positions are known: the generator's sequence from state 1000 gives
// (y, x) draws placing enemies 1 to 6 at (336, 364), (67, 79), (448, 65), (287, 362),
// (248, 175), (143, 88).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/errors.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "tests/game/test_engine.h"

namespace {

namespace te = test_engine;

constexpr std::uint32_t kClockStart = 1000;

// Media sizes: the tank image is 100 by 60 (drawn at 20 per cent), the shot 8 by 8, each enemy
// strip 96 by 32 (three 32 by 32 frames).
void AddMedia(bool withEnemies) {
  te::AddImageFile("topbottom.bmp", 640, 3);
  te::AddImageFile("walls.bmp", 3, 480);
  te::AddImageFile("tank.bmp", 100, 60);
  te::AddImageFile("shot.bmp", 8, 8);
  if (withEnemies) {
    te::AddImageFile("enemy.bmp", 96, 32);
    te::AddImageFile("enemy3.bmp", 96, 32);
  }
  te::AddMediaFile("lazer.wav");
  te::AddMediaFile("Crash.wav");
  te::AddMediaFile("song.mp3");
}

class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    te::Reset(kClockStart);
    ResetGame();
  }

  // Runs the game with Escape held on the given pass.
  void RunUntilEscapeOn(int pass) {
    te::HoldKeys(pass, te::kEscape);
    GameMain();
    ASSERT_FALSE(te::RanAway());
  }

  // Keeps the enemies still at the given places, pass after pass (they drive 6 pixels within
  // a pass). The heading is kept.
  static void HoldEnemiesAt(const std::map<int, std::pair<float, float>>& places) {
    for (const auto& [id, place] : places) {
      const auto sprite = te::Sprite(id);
      if (sprite) te::PlaceSprite(id, place.first, place.second, sprite->angle);
    }
  }
};

std::vector<std::string> TearDownCalls() {
  std::vector<std::string> calls;
  for (int id = 1; id <= 29; ++id) {
    calls.push_back("DeleteSprite(" + std::to_string(id) + ")");
    calls.push_back("DeleteImage(" + std::to_string(id) + ")");
  }
  return calls;
}

std::vector<std::string> Tail(const std::vector<std::string>& calls, size_t n) {
  return calls.size() < n ? calls : std::vector<std::string>(calls.end() - n, calls.end());
}

TEST_F(GameRun, StartUpSequenceAndStateBeforeTheFirstFrame) {
  AddMedia(true);
  te::SetPassHook([](int pass) {
    if (pass != 1) return;
    const GameState& game = Game();
    EXPECT_EQ(game.playerHealth, 100);
    EXPECT_EQ(game.kills, 0);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.playerAngle, 0);
    EXPECT_EQ(game.decisionTick, 0);
    for (int e = 1; e <= 6; ++e) {
      EXPECT_EQ(game.enemyHealth[e], 100);
      EXPECT_EQ(game.enemyState[e], Wander);
      const auto enemy = te::Sprite(e);
      ASSERT_TRUE(enemy);
      EXPECT_EQ(enemy->kind, 1);
      EXPECT_EQ(enemy->frame, 1);
      EXPECT_EQ(enemy->angle, 0.0f);
    }
    const auto tank = te::Sprite(11);
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->x, 500.0f);
    EXPECT_EQ(tank->y, 405.0f);
    EXPECT_EQ(tank->offsetX, 156);
    EXPECT_EQ(tank->offsetY, 73);
    EXPECT_FLOAT_EQ(tank->scale, 0.2f);
    EXPECT_FALSE(te::Sprite(14));
  });
  RunUntilEscapeOn(1);

  const std::vector<std::string> expected = {
      "SyncOn()",
      "SyncRate(60)",
      "SetImageColorKey(255, 0, 255)",
      "DisableEscapeKey()",
      "LoadImage(\"topbottom.bmp\", 8)",
      "LoadImage(\"walls.bmp\", 9)",
      "SetSprite(7, 0, -3, 8)",
      "SetSprite(8, 0, 479, 8)",
      "SetSprite(9, -3, 0, 9)",
      "SetSprite(10, 639, 0, 9)",
      "LoadImage(\"tank.bmp\", 13)",
      "LoadImage(\"shot.bmp\", 11)",
      "LoadSound(\"lazer.wav\", 15)",
      "SetSprite(11, 500, 405, 13)",
      "ScaleSprite(11, 20)",
      "SpriteX(11)",
      "SpriteY(11)",
      "OffsetSprite(11, 156, 73)",  // 500 / 3.2 and 405 / 5.5, truncated
      "CreateAnimatedSprite(1, \"enemy.bmp\", 3, 1, 1)",
      "SpriteWidth(1)",
      "SpriteHeight(1)",
      "OffsetSprite(1, 16, 16)",
      "SetSprite(1, 336, 364, 1)",
      "CreateAnimatedSprite(2, \"enemy.bmp\", 3, 1, 2)",
      "SpriteWidth(2)",
      "SpriteHeight(2)",
      "OffsetSprite(2, 16, 16)",
      "SetSprite(2, 67, 79, 2)",
      "CreateAnimatedSprite(3, \"enemy.bmp\", 3, 1, 3)",
      "SpriteWidth(3)",
      "SpriteHeight(3)",
      "OffsetSprite(3, 16, 16)",
      "SetSprite(3, 448, 65, 3)",
      "CreateAnimatedSprite(4, \"enemy3.bmp\", 3, 1, 4)",
      "SpriteWidth(4)",
      "SpriteHeight(4)",
      "OffsetSprite(4, 16, 16)",
      "SetSprite(4, 287, 362, 4)",
      "CreateAnimatedSprite(5, \"enemy3.bmp\", 3, 1, 5)",
      "SpriteWidth(5)",
      "SpriteHeight(5)",
      "OffsetSprite(5, 16, 16)",
      "SetSprite(5, 248, 175, 5)",
      "CreateAnimatedSprite(6, \"enemy3.bmp\", 3, 1, 6)",
      "SpriteWidth(6)",
      "SpriteHeight(6)",
      "OffsetSprite(6, 16, 16)",
      "SetSprite(6, 143, 88, 6)",
      "LoadSound(\"Crash.wav\", 16)",
      "LoadMusic(\"song.mp3\", 17)",
  };
  EXPECT_EQ(te::CallsOfPass(0), expected);
}

// One whole frame, call by call. The scene: the tank untouched at (500, 405) heading 0, no
// keys, no shot; enemy 2 at half health, enemy 3 nearly dead, enemy 5 dead; enemy 6 about to
// leave the arena at the top.
TEST_F(GameRun, OneFrameIssuesItsCallsInTheFixedOrder) {
  AddMedia(true);
  te::SetPassHook([](int pass) {
    if (pass != 2) return;
    for (auto [id, x, y] : {std::tuple{1, 200.0f, 200.0f},
                            {2, 100.0f, 300.0f},
                            {3, 300.0f, 100.0f},
                            {4, 300.0f, 300.0f},
                            {5, 1000.0f, 1000.0f},
                            {6, 100.0f, 3.0f}}) {
      te::PlaceSprite(id, x, y, 0);
    }
    Game().enemyHealth[2] = 50;
    Game().enemyHealth[3] = 20;
    Game().enemyHealth[5] = -1;
  });
  RunUntilEscapeOn(3);

  const std::vector<std::string> expected = {
      "ContinueLoop()",
      // PlayerTank::Drive: keys, then the (absent) shot's flight
      "RightKey()", "LeftKey()", "UpKey()", "DownKey()", "SpaceKey()",
      "SpriteWidth(14)", "SpriteHeight(14)", "OffsetSprite(14, 0, 0)", "MoveSprite(14, 10)",
      "ScaleSprite(14, 50)",
      // PlayerTank::KeepInArena: the absent shot reads as (-1, -1)
      "SpriteX(11)", "SpriteX(11)", "SpriteY(11)", "SpriteY(11)",
      "SpriteX(14)", "DeleteSprite(14)", "SpriteY(14)", "DeleteSprite(14)",
      // EnemySquad::SensePair(2), enemies not yet driven
      "SpriteX(2)", "SpriteX(11)", "SpriteY(2)", "SpriteY(11)",
      "SpriteCollision(14, 2)",
      "SpriteCollision(14, 2)", "SpriteCollision(11, 2)",
      "SpriteX(5)", "SpriteX(14)", "SpriteY(5)", "SpriteY(14)",
      "SpriteX(5)", "SpriteX(11)", "SpriteY(5)", "SpriteY(11)",
      "SpriteCollision(14, 5)",
      // EnemySquad::RamCheck
      "MoveSprite(1, 6)", "SpriteCollision(11, 1)",
      "MoveSprite(2, 6)", "SpriteCollision(11, 2)",
      "MoveSprite(3, 6)", "SpriteCollision(11, 3)",
      "MoveSprite(4, 6)", "SpriteCollision(11, 4)",
      "MoveSprite(5, 6)", "SpriteCollision(11, 5)",
      "MoveSprite(6, 6)", "SpriteCollision(11, 6)",
      // EnemySquad::DrawHud
      "Text(3, 1, \"Press Space to Shoot\")",
      "SetWindowTitle(\"Tread Arena v2.1\")",
      "Text(10, 30, \"Kills: \")", "Str(0)", "Text(60, 30, \"0\")",
      "Text(320, 1, \"Health: \")", "Str(100)", "Text(375, 1, \"100\")",
      "Text(320, 19, \"Score: \")", "Str(0)", "Text(370, 19, \"0\")",
      "PlayMusic(17)",
      // EnemySquad::SensePair(1), with the health numbers beside enemies 1 and 4
      "SpriteX(1)", "SpriteX(11)", "SpriteY(1)", "SpriteY(11)",
      "SpriteCollision(14, 1)",
      "SpriteExist(1)", "SpriteX(1)", "SpriteY(1)", "Str(100)", "Text(210, 204, \"100\")",
      "SpriteCollision(14, 1)", "SpriteCollision(11, 1)",
      "SpriteX(4)", "SpriteX(14)", "SpriteY(4)", "SpriteY(14)",
      "SpriteX(4)", "SpriteX(11)", "SpriteY(4)", "SpriteY(11)",
      "SpriteCollision(14, 4)",
      "SpriteExist(4)", "SpriteX(4)", "SpriteY(4)", "Str(100)", "Text(315, 309, \"100\")",
      // EnemySquad::SensePair(3)
      "SpriteX(3)", "SpriteX(11)", "SpriteY(3)", "SpriteY(11)",
      "SpriteCollision(14, 3)",
      "SpriteCollision(14, 3)", "SpriteCollision(11, 3)",
      "SpriteX(6)", "SpriteX(14)", "SpriteY(6)", "SpriteY(14)",
      "SpriteX(6)", "SpriteX(11)", "SpriteY(6)", "SpriteY(11)",
      "SpriteCollision(14, 6)",
      // EnemySquad::ApplyHealthBand(2), (1), (3)
      "SetSpriteFrame(2, 2)", "MoveSprite(2, -2)",
      "SetSpriteFrame(5, 3)", "MoveSprite(5, -4)",
      "SetSpriteFrame(1, 1)", "SetSpriteFrame(4, 1)",
      "SetSpriteFrame(3, 3)", "MoveSprite(3, -4)",
      "SetSpriteFrame(6, 1)",
      // EnemySquad::WrapAround: the dead enemy 5 at (1000, 998) wraps twice, enemy 6 once
      "SpriteX(1)", "SpriteX(1)", "SpriteY(1)", "SpriteY(1)",
      "SpriteX(2)", "SpriteX(2)", "SpriteY(2)", "SpriteY(2)",
      "SpriteX(3)", "SpriteX(3)", "SpriteY(3)", "SpriteY(3)",
      "SpriteX(4)", "SpriteX(4)", "SpriteY(4)", "SpriteY(4)",
      "SpriteX(5)", "SpriteY(5)", "SetSprite(5, 10, 998, 5)",
      "SpriteX(5)", "SpriteY(5)", "SpriteY(5)", "SpriteX(5)", "SetSprite(5, 10, 10, 5)",
      "SpriteX(6)", "SpriteX(6)", "SpriteY(6)", "SpriteX(6)", "SetSprite(6, 100, 470, 6)",
      "SpriteY(6)",
      // EnemySquad::RespawnOrPark: only the dead enemy is parked
      "SetSprite(5, 1000, 1000, 5)",
      // Restart, exit, present
      "ControlKey()", "EscapeKey()", "Sync()",
  };
  EXPECT_EQ(te::CallsOfPass(2), expected);
}

// Keys per pass and an optional starting pose; the tank's pose after the last pass.
TEST_F(GameRun, ArrowKeysTurnAndDriveTheTankWhichWrapsAtTheEdges) {
  struct Phase {
    unsigned keys;
    int passes;
  };
  struct Case {
    const char* name;
    bool place;
    float x, y, angle;  // placed before the first pass when `place`
    std::vector<Phase> phases;
    int playerAngle;
    float spriteAngle;
    int endX, endY;
  };
  const Case cases[] = {
      {"right turns 5", false, 0, 0, 0, {{te::kRight, 3}}, 15, 15, 500, 405},
      {"left turns 6", false, 0, 0, 0, {{te::kLeft, 2}}, -12, -12, 500, 405},
      {"both turn -1", false, 0, 0, 0, {{te::kLeft | te::kRight, 4}}, -4, -4, 500, 405},
      {"up drives 4 up", false, 0, 0, 0, {{te::kUp, 2}}, 0, 0, 500, 397},
      {"down backs 4", false, 0, 0, 0, {{te::kDown, 5}}, 0, 0, 500, 425},
      {"up and down cancel", false, 0, 0, 0, {{te::kUp | te::kDown, 3}}, 0, 0, 500, 405},
      {"drive along the heading", false, 0, 0, 0, {{te::kRight, 18}, {te::kUp, 5}}, 90, 90, 520,
       405},
      {"top edge", true, 500, 2, 0, {{te::kUp, 1}}, 0, 0, 500, 470},
      {"y = 0 stays", true, 300, 4, 0, {{te::kUp, 1}}, 0, 0, 300, 0},
      {"bottom edge", true, 300, 478, 180, {{te::kUp, 1}}, 0, 180, 300, 10},
      {"left edge at x = 0", true, 4, 200, 270, {{te::kUp, 1}}, 0, 270, 630, 200},
      {"x = 1 stays", true, 5, 200, 270, {{te::kUp, 1}}, 0, 270, 1, 200},
      {"right edge", true, 638, 200, 90, {{te::kUp, 1}}, 0, 90, 10, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    te::Reset(kClockStart);
    ResetGame();
    AddMedia(false);  // no enemies in the way
    int pass = 1;
    for (const Phase& phase : c.phases) {
      te::HoldKeys(pass, pass + phase.passes - 1, phase.keys);
      pass += phase.passes;
    }
    const int lastPass = pass;
    std::optional<te::SpriteView> tank;
    te::SetPassHook([&](int p) {
      if (p == 1 && c.place) te::PlaceSprite(11, c.x, c.y, c.angle);
      if (p == lastPass) tank = te::Sprite(11);
    });
    RunUntilEscapeOn(lastPass);
    EXPECT_EQ(Game().playerAngle, c.playerAngle);
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->angle, c.spriteAngle);
    EXPECT_EQ(static_cast<int>(tank->x), c.endX);
    EXPECT_EQ(static_cast<int>(tank->y), c.endY);
    EXPECT_EQ(tank->offsetX, 156);  // wrapping keeps the hot spot and scale
    EXPECT_FLOAT_EQ(tank->scale, 0.2f);
  }
}

// Space held throughout: one shot at a time, 10 pixels a pass along the tank's heading, removed
// once it leaves the arena, and a new one fired the pass after.
TEST_F(GameRun, SingleShotFliesTenPixelsAPassUntilItLeavesTheArena) {
  struct Case {
    float tankAngle, tankY;
    int x3, y3;    // after pass 3
    int lastPass;  // the pass that removes it
    int refiredX;  // after the pass that fires the next shot
  };
  const Case cases[] = {{0, 405, 500, 375, 41, 500},  // y = -5
                        {90, 405, 530, 405, 15, 510},  // x = 650
                        {180, 401, 500, 431, 8, 500}};  // y = 481
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tankAngle);
    te::Reset(kClockStart);
    ResetGame();
    AddMedia(false);
    te::HoldKeys(1, c.lastPass + 1, te::kSpace);
    std::map<int, std::optional<te::SpriteView>> shotAfter;
    te::SetPassHook([&](int pass) {
      if (pass == 1) te::PlaceSprite(11, 500, c.tankY, c.tankAngle);
      shotAfter[pass - 1] = te::Sprite(14);
    });
    RunUntilEscapeOn(c.lastPass + 2);

    ASSERT_TRUE(shotAfter[1]);
    EXPECT_EQ(shotAfter[1]->angle, c.tankAngle);
    // First pass: centred on the full 8 by 8 image; later ones on the halved size.
    EXPECT_EQ(shotAfter[1]->offsetX, 4);
    EXPECT_FLOAT_EQ(shotAfter[1]->scale, 0.5f);
    ASSERT_TRUE(shotAfter[2]);
    EXPECT_EQ(shotAfter[2]->offsetX, 2);
    ASSERT_TRUE(shotAfter[3]);
    EXPECT_EQ(static_cast<int>(shotAfter[3]->x), c.x3);
    EXPECT_EQ(static_cast<int>(shotAfter[3]->y), c.y3);
    EXPECT_TRUE(shotAfter[c.lastPass - 1]);
    EXPECT_FALSE(shotAfter[c.lastPass]);
    ASSERT_TRUE(shotAfter[c.lastPass + 1]);  // fired again, from the tank
    EXPECT_EQ(static_cast<int>(shotAfter[c.lastPass + 1]->x), c.refiredX);
    EXPECT_EQ(te::SoundPlays(15), 2);
  }
}

// The tank stands still heading up with Space held. Each pass the next living enemy is put
// just in the shot's path, clear of the tank, so every pass lands one hit; the rest wait far
// away. Ten hits kill; the sixth death brings the squad back together.
TEST_F(GameRun, ShotHitsKillEnemiesAndTheSquadReturnsTogether) {
  AddMedia(true);
  te::HoldKeys(1, 61, te::kSpace);
  std::map<int, GameState> stateAt;
  std::map<int, std::optional<te::SpriteView>> enemy1At;
  std::vector<std::optional<te::SpriteView>> squadAt61;
  te::SetPassHook([&](int pass) {
    stateAt[pass] = Game();
    enemy1At[pass] = te::Sprite(1);
    if (pass == 61) {
      for (int e = 1; e <= 6; ++e) squadAt61.push_back(te::Sprite(e));
    }
    bool targetChosen = false;
    for (int e = 1; e <= 6; ++e) {
      if (Game().enemyHealth[e] < 0) continue;
      if (!targetChosen) {
        te::PlaceSprite(e, 510, 398, 0);
        targetChosen = true;
      } else {
        te::PlaceSprite(e, 100.0f + 60 * e, 100, 0);
      }
    }
  });
  RunUntilEscapeOn(62);

  EXPECT_EQ(stateAt[10].enemyHealth[1], 10);  // nine hits
  EXPECT_EQ(stateAt[10].kills, 0);
  EXPECT_EQ(stateAt[11].enemyHealth[1], -1);  // the tenth kills and counts at once
  EXPECT_EQ(stateAt[11].kills, 1);
  ASSERT_TRUE(enemy1At[11]);
  EXPECT_EQ(enemy1At[11]->x, 1000.0f);  // parked out of sight
  EXPECT_EQ(enemy1At[11]->y, 1000.0f);
  EXPECT_EQ(stateAt[11].playerHealth, 100);  // no ramming on the way

  // The score follows the kills from the next RamCheck on: kills + kills / 2.
  struct ScoreCase {
    int pass, kills, score;
  };
  for (const ScoreCase& s : {ScoreCase{11, 1, 0}, {12, 1, 1}, {31, 3, 3}, {32, 3, 4},
                             {61, 6, 7}, {62, 6, 9}}) {
    SCOPED_TRACE(s.pass);
    EXPECT_EQ(stateAt[s.pass].kills, s.kills);
    EXPECT_EQ(stateAt[s.pass].score, s.score);
  }

  // Pass 60 killed the last one; the same pass brought all six back at new places.
  for (int e = 1; e <= 6; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(stateAt[60].enemyHealth[e], e == 6 ? 10 : -1);
    EXPECT_EQ(stateAt[61].enemyHealth[e], 100);
    ASSERT_TRUE(squadAt61[e - 1]);
    const float x = squadAt61[e - 1]->x, y = squadAt61[e - 1]->y;
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 400);
    EXPECT_GE(x, e <= 3 ? 50 : 10);
    EXPECT_LE(x, e <= 3 ? 650 : 310);
  }
  EXPECT_EQ(te::SoundPlays(15), 61);
}

// One pass of five enemies at the edges: they wrap like the tank, except that x = 0 stays.
TEST_F(GameRun, EnemiesWrapAroundTheArenaButNotAtXZero) {
  AddMedia(true);
  struct Case {
    int enemy;
    float x, y, angle;
    int endX, endY;
  };
  const Case cases[] = {
      {1, 6, 200, 270, 0, 200},     // reaches x = 0: no wrap
      {2, 2, 300, 270, 630, 300},   // x = -4
      {3, 300, 4, 0, 300, 470},     // y = -2
      {4, 638, 200, 90, 10, 200},   // x = 644
      {5, 300, 478, 180, 300, 10},  // y = 484
  };
  std::map<int, std::optional<te::SpriteView>> after;
  te::SetPassHook([&](int pass) {
    if (pass == 1) {
      for (const Case& c : cases) te::PlaceSprite(c.enemy, c.x, c.y, c.angle);
      te::PlaceSprite(6, 100, 100, 0);
    }
    if (pass == 2) {
      for (const Case& c : cases) after[c.enemy] = te::Sprite(c.enemy);
    }
  });
  RunUntilEscapeOn(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    ASSERT_TRUE(after[c.enemy]);
    EXPECT_EQ(static_cast<int>(after[c.enemy]->x), c.endX);
    EXPECT_EQ(static_cast<int>(after[c.enemy]->y), c.endY);
    EXPECT_EQ(after[c.enemy]->angle, c.angle);
  }
}

// A dead squad returns only while the player's health is above 0.
TEST_F(GameRun, DeadSquadWaitsForThePlayerToLive) {
  AddMedia(true);
  std::map<int, GameState> stateAt;
  te::SetPassHook([&](int pass) {
    stateAt[pass] = Game();
    if (pass == 1) {
      for (int e = 1; e <= 6; ++e) Game().enemyHealth[e] = -1;
      Game().playerHealth = 0;
    }
    if (pass == 2) Game().playerHealth = 1;
  });
  RunUntilEscapeOn(3);
  for (int e = 1; e <= 6; ++e) {
    EXPECT_EQ(stateAt[2].enemyHealth[e], -1) << e;
    EXPECT_EQ(stateAt[3].enemyHealth[e], 100) << e;
  }
}

// Enemies held at fixed places, player health 40: each kind of tank is put in one state.
// Headings stay 0 for 49 passes; pass 50 turns them.
TEST_F(GameRun, BehaviourDecisionComesOnThe50thFrameAndNotBefore) {
  AddMedia(true);
  const std::map<int, std::pair<float, float>> places = {
      {1, {100, 100}},  // far: wanders
      {2, {560, 405}},  // within 100 of the player: evades it
      {3, {300, 200}},  // player below 50 health: enemy 3 seeks
      {4, {560, 460}},  // within 150: seeks
      {5, {30, 30}},    // within 50 of the absent shot at (-1, -1): evades it
      {6, {100, 300}},  // far: wanders
  };
  std::map<int, std::vector<float>> headingsAfter;
  std::map<int, int> tickAfter;
  te::SetPassHook([&](int pass) {
    for (int e = 1; e <= 6; ++e) headingsAfter[pass - 1].push_back(te::Sprite(e)->angle);
    tickAfter[pass - 1] = Game().decisionTick;
    HoldEnemiesAt(places);
    Game().playerHealth = 40;
  });
  RunUntilEscapeOn(51);

  for (int pass = 1; pass <= 49; ++pass) {
    EXPECT_EQ(headingsAfter[pass], std::vector<float>(6, 0.0f)) << "pass " << pass;
  }
  EXPECT_EQ(tickAfter[49], 49);
  EXPECT_EQ(tickAfter[50], 0);
  EXPECT_EQ(Game().enemyState[1], Wander);
  EXPECT_EQ(Game().enemyState[2], Evade);
  EXPECT_EQ(Game().enemyState[3], Seek);
  EXPECT_EQ(Game().enemyState[4], Seek);
  EXPECT_EQ(Game().enemyState[5], Evade);
  EXPECT_EQ(Game().enemyState[6], Wander);
  // 1: Rnd(45) = 22 (draws 37 and 38 of the run); 2: player to the left, 180; 3: player
  // down-right, 135; 4: player up-left, 315; 5: shot at (-1, -1) to the left, 180;
  // 6: Rnd(45) = 43.
  EXPECT_EQ(headingsAfter[50], (std::vector<float>{22, 180, 135, 315, 180, 43}));
}

// Enemy 1 kept on top of the tank with heading 30: every pass costs 1 health, mirrors its
// heading and plays the crash sound while the player's health stays above 0.
TEST_F(GameRun, RammingTakesHealthMirrorsTheHeadingAndPlaysTheCrash) {
  struct Case {
    int startHealth, passes, endHealth, crashes;
    float endAngle;
  };
  const Case cases[] = {{100, 1, 99, 1, -30}, {100, 3, 97, 3, -30}, {2, 3, -1, 1, -30},
                        {100, 2, 98, 2, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.startHealth << " x" << c.passes);
    te::Reset(kClockStart);
    ResetGame();
    AddMedia(true);
    std::optional<te::SpriteView> rammer;
    te::SetPassHook([&](int pass) {
      if (pass == 1) {
        Game().playerHealth = c.startHealth;
        te::PlaceSprite(1, 478, 400, 30);
      }
      HoldEnemiesAt({{1, {478, 400}}, {2, {100, 100}}, {3, {200, 100}}, {4, {300, 100}},
                     {5, {100, 200}}, {6, {200, 200}}});
      if (pass == c.passes + 1) {
        rammer = te::Sprite(1);
        HoldEnemiesAt({{1, {300, 300}}});  // out of contact for the pass that ends the run
      }
    });
    RunUntilEscapeOn(c.passes + 1);
    EXPECT_EQ(Game().playerHealth, c.endHealth);
    EXPECT_EQ(te::SoundPlays(16), c.crashes);
    ASSERT_TRUE(rammer);
    EXPECT_EQ(rammer->angle, c.endAngle);
  }
}

// Control on pass 7 after turning, driving, a frozen score and some damage: the tank and all
// health values are reset, the squad placed anew, and kills, score and headings carried over.
TEST_F(GameRun, ControlRestartsKeepingKillsScoreAndHeadings) {
  AddMedia(true);
  te::HoldKeys(1, 3, te::kRight);
  te::HoldKeys(4, 5, te::kUp);
  te::HoldKeys(7, te::kControl);
  std::map<int, GameState> stateAt;
  std::map<int, std::optional<te::SpriteView>> tankAt, enemy1At, enemy3At;
  te::SetPassHook([&](int pass) {
    if (pass == 6) {
      Game().kills = 3;
      Game().playerHealth = 0;  // the score stays frozen at 0 meanwhile
      Game().enemyHealth[2] = 30;
      te::PlaceSprite(3, 200, 200, 77);
    }
    stateAt[pass] = Game();
    tankAt[pass] = te::Sprite(11);
    enemy1At[pass] = te::Sprite(1);
    enemy3At[pass] = te::Sprite(3);
  });
  RunUntilEscapeOn(9);

  ASSERT_TRUE(tankAt[7] && tankAt[8]);
  EXPECT_EQ(static_cast<int>(tankAt[7]->y), 397);  // driven up before the restart
  EXPECT_EQ(stateAt[7].score, 0);
  EXPECT_EQ(tankAt[8]->x, 500.0f);
  EXPECT_EQ(tankAt[8]->y, 405.0f);
  EXPECT_EQ(tankAt[8]->angle, 15.0f);
  EXPECT_EQ(tankAt[8]->offsetX, 156);
  EXPECT_EQ(stateAt[8].playerAngle, 15);
  EXPECT_EQ(stateAt[8].playerHealth, 100);
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(stateAt[8].enemyHealth[e], 100) << e;
  EXPECT_EQ(stateAt[8].kills, 3);
  EXPECT_EQ(stateAt[8].score, 0);
  EXPECT_EQ(stateAt[9].score, 4);  // catches up with the kills once health is above 0
  // The squad's second set of draws from the generator: enemy 1 at (309, 370).
  ASSERT_TRUE(enemy1At[8]);
  EXPECT_EQ(enemy1At[8]->x, 309.0f);
  EXPECT_EQ(enemy1At[8]->y, 370.0f);
  ASSERT_TRUE(enemy3At[8]);
  EXPECT_EQ(enemy3At[8]->angle, 77.0f);
  EXPECT_EQ(enemy3At[8]->x, 332.0f);
  // The repeated loads meet ids in use: sprites, sound and music already exist.
  EXPECT_TRUE(te::ErrorReported(err::kSpriteExists));
  EXPECT_TRUE(te::ErrorReported(err::kSoundExists));
  EXPECT_TRUE(te::ErrorReported(err::kMusicExists));
}

// Escape is tested by the loop itself (the engine's Escape handling is disabled), after the
// frame's work and before Sync; a closed window ends the loop at its next test. Both tear down.
TEST_F(GameRun, EscapeAndClosingTheWindowEndTheLoopAndTearDown) {
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "window closed");
    te::Reset(kClockStart);
    ResetGame();
    AddMedia(true);
    if (escape) {
      te::HoldKeys(3, te::kEscape);
    } else {
      te::CloseWindowBefore(3);
    }
    GameMain();
    ASSERT_FALSE(te::RanAway());
    EXPECT_EQ(te::SyncCount(), 2);
    const std::vector<std::string> pass3 = te::CallsOfPass(3);
    const std::vector<std::string> tearDown = TearDownCalls();
    EXPECT_EQ(Tail(pass3, tearDown.size()), tearDown);
    if (escape) {
      ASSERT_GT(pass3.size(), tearDown.size());
      EXPECT_EQ(pass3[pass3.size() - tearDown.size() - 1], "EscapeKey()");
      EXPECT_EQ(pass3[pass3.size() - tearDown.size() - 2], "ControlKey()");
    } else {
      EXPECT_EQ(pass3.size(), tearDown.size() + 1);
      EXPECT_EQ(pass3.front(), "ContinueLoop()");
    }
    EXPECT_EQ(te::CountCalls("Sync()"), 2);
    for (int id = 1; id <= 29; ++id) EXPECT_FALSE(te::Sprite(id)) << id;
  }
}

// The song plays while the player's health is above 0 (started once, not restarted), is
// stopped and rewound below 0, and left alone at exactly 0; the heads-up display shows the
// health with its sign.
TEST_F(GameRun, MusicFollowsThePlayersHealth) {
  AddMedia(false);
  struct Step {
    int health;
    bool playCall, stopCall, playing;
    int startsFromTop;
    const char* shownHealth;
  };
  const Step steps[] = {
      {100, true, false, true, 1, "100"},  // starts
      {100, true, false, true, 1, "100"},  // keeps playing, not restarted
      {-1, false, true, false, 1, "-1"},   // stopped
      {0, false, false, false, 1, "0"},    // left alone
      {50, true, false, true, 2, "50"},    // starts again from the top
      {0, false, false, true, 2, "0"},     // left alone, still playing
  };
  const int passes = static_cast<int>(std::size(steps));
  std::vector<std::optional<te::MusicView>> musicAfter;
  te::SetPassHook([&](int pass) {
    if (pass > 1) musicAfter.push_back(te::Music(17));
    if (pass <= passes) Game().playerHealth = steps[pass - 1].health;
  });
  RunUntilEscapeOn(passes + 1);

  for (int pass = 1; pass <= passes; ++pass) {
    const Step& s = steps[pass - 1];
    SCOPED_TRACE(pass);
    const std::vector<std::string> calls = te::CallsOfPass(pass);
    auto has = [&](const std::string& call) {
      return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_EQ(has("PlayMusic(17)"), s.playCall);
    EXPECT_EQ(has("StopMusic(17)"), s.stopCall);
    EXPECT_TRUE(has(std::string("Text(375, 1, \"") + s.shownHealth + "\")"));
    ASSERT_TRUE(musicAfter[pass - 1]);
    EXPECT_EQ(musicAfter[pass - 1]->playing, s.playing);
    EXPECT_EQ(musicAfter[pass - 1]->startsFromTop, s.startsFromTop);
  }
}

// No media file at all: every load fails in the engine, and the game plays on through a
// decision frame and a restart, turning, driving and firing into the void.
TEST_F(GameRun, RunsOnWithEveryMediaFileMissing) {
  te::HoldKeys(1, 60, te::kUp | te::kRight | te::kSpace);
  te::HoldKeys(30, te::kControl);
  RunUntilEscapeOn(61);

  EXPECT_EQ(te::SyncCount(), 60);
  for (std::int32_t code : {err::kImageLoad, err::kSpriteMissing, err::kSpriteImageOrFrameRange,
                            err::kSpriteAnimatedCreate, err::kSoundLoad, err::kMusicLoad,
                            err::kSoundMissing, err::kMusicMissing, err::kImageMissing}) {
    EXPECT_TRUE(te::ErrorReported(code)) << code;
  }
  const GameState& game = Game();
  EXPECT_EQ(game.playerAngle, 300);
  EXPECT_EQ(game.playerHealth, 100);
  EXPECT_EQ(game.kills, 0);
  for (int id = 1; id <= 29; ++id) EXPECT_FALSE(te::Sprite(id)) << id;
  EXPECT_FALSE(te::Music(17));
  EXPECT_EQ(te::WindowTitle(), "Tread Arena v2.1");
}

}  // namespace
