// `main` of every program built on the engine: the game supplies GameMain.
#include "engine/main/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, RegisteredProgram(), GameMain); }
