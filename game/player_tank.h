// The player's tank (sprite 11) and its single shot (sprite 14).
#pragma once

class PlayerTank {
 public:
  // Loads the tank's media and puts the tank at its start; runs at start-up and on restart.
  void SetUp();
  // Arrow keys turn and drive the tank, Space fires; then the shot flies on.
  void Drive();
  // Wraps the tank round the arena's edges and removes a shot that has left it.
  void KeepInArena();
};
