// The sound commands are declared in the public header. While the sound device did not start
// every command on sounds does nothing, except the listener commands and queries.
#pragma once

#include <cstdint>

#include "engine/tread.h"

// ---- services for the memory-block library; neither needs the sound device to have started ----

// Makes sound n (replacing it) from bytes bytes of samples laid out as the first 16 bytes of
// format (a wave-format header: tag, channels, rate, bytes per second, block alignment, bits)
// describe. Refused with nothing changed for a number outside 1..22000000, a null pointer, a
// negative or oversized count, or a format no sound buffer can hold; otherwise sound n is gone
// and, when a buffer could be made, replaced. No error code; 1 when the sound was made.
std::int32_t MakeSoundFromData(std::int32_t soundId, const std::uint8_t* samples,
                               std::int32_t bytes, const std::uint8_t* format);
// Hands out a new copy of sound n's samples (*data, *bytes: its buffer's size), its 18-byte
// wave-format header (format[0..17]) and three figures from that header in unsigned 32-bit
// arithmetic: *samplesPerSecond = bytes per second / (bits per sample / 8), *bitsPerSecond =
// bytes per second * 8, *seconds = *bytes / bytes per second; a figure whose divisor is 0 is 0.
// No sound n: null and zeros. Any place may be null. The copy lives until the release form.
void GetSoundData(std::int32_t soundId, std::uint8_t* format, std::uint8_t** data,
                  std::uint32_t* bytes, std::uint32_t* samplesPerSecond,
                  std::uint32_t* bitsPerSecond, std::uint32_t* seconds);
// The release form: frees a copy GetSoundData handed out. Any other pointer is ignored.
void GetSoundData(std::uint8_t* handedOut);
