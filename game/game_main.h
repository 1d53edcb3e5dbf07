// The game's main routine: called once by the engine's start-up after the window and the
// 640 by 480 display exist; the program ends when it returns.
#pragma once

void GameMain();
