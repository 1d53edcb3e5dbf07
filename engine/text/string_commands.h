// String conversion commands. Every string result is a fresh copy made with the core's
// allocString and stays valid until the next call of the same command, which frees it.
// A null input string counts as empty; positions count from 1.
#pragma once

#include <cstdint>

struct CoreData;

// Module entries, called from the text library's own: the work buffer lives from
// StringCommandsConstructor to StringCommandsDestructor (results outlive both), and the
// allocator is taken from CoreData.
void StringCommandsConstructor();
void StringCommandsDestructor();
void StringCommandsPassCoreData(CoreData* coreData);

// Number to text.
const char* Str(int value);            // "%d"
const char* StrFloat(float value);     // "%.12g" of the value widened to double
const char* StrDouble(double value);   // "%.16g"
const char* Hex(int value);            // "%X"
const char* Bin(int value);            // "%" and the 32 bits, most significant first
const char* Chr(int value);            // the low byte as a one-character string

// Text to number (leading blanks, sign, digits; stops at the first character that cannot
// continue the number; 0 when none starts the text).
float ValFloat(const char* text);
std::int64_t ValInt64(const char* text);  // saturates at the 64-bit limits
int Asc(const char* text);                // first byte, 0 to 255
int Len(const char* text);

// Cutting and changing text.
const char* Left(const char* text, int count);
const char* Right(const char* text, int count);
const char* Mid(const char* text, int position);  // the one character at that position
const char* Lower(const char* text);              // A-Z only; other bytes unchanged
const char* Upper(const char* text);              // a-z only
const char* Space(int count);                     // at most kMaxSpaceCount spaces

// Longest text Space builds: the work buffer grows to hold it, so the count is bounded.
constexpr int kMaxSpaceCount = 1 << 20;
