// The platform the engine runs on: the backend the program chose, given to the engine's start-up.
// The libraries make their platform objects (display modes, sound device, input devices, music
// output) through it.
#pragma once

namespace platform {
class Platform;
}

// The running engine's platform; null while none is attached (a library started on its own,
// outside any engine, then makes no devices: no sound, no input, the fixed display modes).
platform::Platform* EnginePlatform();

// Start-up attaches the program's platform for the run and StopEngine detaches it; a test that
// runs one library on its own attaches a platform of its own for it.
void AttachEnginePlatform(platform::Platform* platform);
