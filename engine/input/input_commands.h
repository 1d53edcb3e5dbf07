// Keyboard and mouse commands beyond the ones the game uses (those are in engine/commands.h).
#pragma once

int ShiftKey();
int ReturnKey();
int KeyState(int scanCode);
int ScanCode();
int MouseX();
int MouseY();
int MouseZ();
int MouseClick();
int MouseMoveX();
int MouseMoveY();
int MouseMoveZ();
void HideMouse();
void ShowMouse();
void PositionMouse(int x, int y);
void ChangeMouse(int shape);
// Typed text: a copy of what was typed since it was last emptied, or the text itself with the
// buffer emptied.
const char* Entry();
const char* TakeEntry();
