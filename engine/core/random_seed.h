// Replaces every Randomize seed with a fixed one, so a run that seeds from the clock repeats
// exactly (the headless runner's --seed).
#pragma once

void OverrideRandomizeSeed(bool on, int seed);
