// Replaces the seeds a game takes from the clock with a fixed one, so a run that seeds from the
// clock repeats exactly (the headless runner's --seed, a recording's seed). A Randomize argument
// counts as the clock's when it is the value Timer() returned last, with no Randomize since:
// Randomize(Timer()) follows the fixed seed, Randomize(42) stays 42.
#pragma once

void OverrideClockSeed(bool on, int seed);
