// == Things ==

// thing (1 to 10) -> none: makes the thing. Errors: 501.
void MakeThing(int thing);
// thing -> none: breaks the thing. Errors: 502.
void BreakThing(int thing);
// thing -> 1 when it exists. Errors: none.
int ThingExist(int thing);
