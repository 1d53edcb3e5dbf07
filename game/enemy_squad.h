// The six enemy tanks, in three pairs: pair k (1 to 3) is shy enemy k (sprite k, runs from a
// near player, hunts a weak one) with stalker enemy k + 3 (hunts a near player, dodges the
// shot). Also draws the heads-up display.
#pragma once

class EnemySquad {
 public:
  // Creates the tanks at random places and resets all health; runs at start-up and restart.
  void SetUp();
  // Drives every tank forward and lets tanks in contact with the player ram it; updates the
  // score.
  void RamCheck();
  // Shot hits, deaths and the choice of behaviour state for pair k.
  void SensePair(int k);
  // Animation frame and speed reduction by health for pair k.
  void ApplyHealthBand(int k);
  // Turns the tanks of pair k according to their behaviour state (every 50th frame).
  void DecidePair(int k);
  // Tanks leaving the arena come back on the opposite side.
  void WrapAround();
  // Brings the whole squad back once all are dead, and keeps dead tanks out of sight.
  void RespawnOrPark();
  // Hint, kills, health, score, window title, and music by the player's health.
  void DrawHud();

 private:
  void Decide(int e, int levelReference, int threat);
  void SeekFrom(int e, int r, int levelReference);
  void EvadeFrom(int e, int threat);
};
