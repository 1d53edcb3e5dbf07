// The platform the engine runs on: the backend the program chose, given to the engine's start-up.
// The libraries make their platform objects (display modes, sound device, input devices, music
// output) through it.
#pragma once

namespace platform {
class Platform;
}

// The running engine's platform; a library started on its own, outside any engine (as library
// tests do), gets a headless one.
platform::Platform& EnginePlatform();

// Start-up attaches the program's platform for the run and StopEngine detaches it; a test that
// runs one library on its own may attach a platform of its own for it.
void AttachEnginePlatform(platform::Platform* platform);
