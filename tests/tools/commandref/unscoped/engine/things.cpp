// A library whose BreakThing forgot its trace scope.
void MakeThing(int thing) {
  TA_COMMAND(thing);
  Make(thing);
}
void BreakThing(int thing) { Break(thing); }
int ThingExist(int thing) { return Find(thing) ? 1 : 0; }
