// The game's id plan: which engine image, sprite, sound and music numbers hold what.
#pragma once

// Images. Enemy tank k shows image k (1 to 6), its frame strip.
constexpr int kTopBottomImage = 8;  // "topbottom.bmp"
constexpr int kSideWallImage = 9;   // "walls.bmp"
constexpr int kShotImage = 11;      // "shot.bmp"
constexpr int kTankImage = 13;      // "tank.bmp"

// Sprites. Enemy tanks are sprites 1 to 6: shy enemies 1 to 3, stalker enemies 4 to 6.
constexpr int kTopWallSprite = 7;
constexpr int kBottomWallSprite = 8;
constexpr int kLeftWallSprite = 9;
constexpr int kRightWallSprite = 10;
constexpr int kTankSprite = 11;
constexpr int kShotSprite = 14;  // exists only while a shot is in flight

// Sounds and music.
constexpr int kLaserSound = 15;  // "lazer.wav", the player fires
constexpr int kCrashSound = 16;  // "Crash.wav", an enemy rams the player
constexpr int kSongMusic = 17;   // "song.mp3"

// Tear-down deletes sprites and images 1 to this number.
constexpr int kLastTornDownId = 29;
