// Sprite commands beyond those the game uses (those are in engine/commands.h). Same rules:
// misuse records an error code and changes nothing; queries then return their failure value.
#pragma once

#include "engine/commands.h"

// percent runs from 0 to 250000 and sets both axes. Any fixed size from SizeSprite is dropped.
void ScaleSprite(int spriteId, float percent);
void StretchSprite(int spriteId, float percentX, float percentY);
// Zero is accepted and negatives are not. The scale queries afterwards report the size given here.
void SizeSprite(int spriteId, int width, int height);
void MirrorSprite(int spriteId);
void FlipSprite(int spriteId);
void HideSprite(int spriteId);
void ShowSprite(int spriteId);
void HideAllSprites();
void ShowAllSprites();
void SetSpriteAlpha(int spriteId, int alpha);
void SetSpriteDiffuse(int spriteId, int red, int green, int blue);
void SetSpriteImage(int spriteId, int imageId);
void SetSpriteTextureCoord(int spriteId, int corner, float u, float v);
void CloneSprite(int spriteId, int newSpriteId);
void SetSpritePriority(int spriteId, int priority);
void SetSpriteFilter(int flag);
void SetSpriteDrawMode(int spriteId, int backdropMode, int transparent);
// Draws the sprite once at x, y and leaves its stored position as it was.
void PasteSprite(int spriteId, int x, int y);
void PlaySprite(int spriteId, int firstFrame, int lastFrame, int delayMs);

int SpriteImage(int spriteId);
int SpriteOffsetX(int spriteId);
int SpriteOffsetY(int spriteId);
int SpriteAlpha(int spriteId);
int SpriteRed(int spriteId);
int SpriteGreen(int spriteId);
int SpriteBlue(int spriteId);
int SpriteScaleX(int spriteId);
int SpriteScaleY(int spriteId);
// Gives 0, not -1, when the sprite is missing; SpriteFlipped does the same.
int SpriteMirrored(int spriteId);
int SpriteFlipped(int spriteId);
int SpriteVisible(int spriteId);
// A strip gives its one-based frame; any other sprite gives its image number.
int SpriteFrame(int spriteId);
// spriteB 0 returns the number of the first other sprite overlapping spriteA; otherwise the result
// is 1 or 0.
int SpriteOverlap(int spriteA, int spriteB);
