// Number commands: seeded random numbers, the millisecond timer, single-precision maths in
// degrees. Results are computed in double and rounded to float on return.
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

#include "engine/core/core_clock.h"
#include "engine/core/random_seed.h"
#include "engine/tread.h"

namespace {
constexpr double kDegToRad = 0.01745329238474369;  // pi/180 rounded to single precision
constexpr double kRadToDeg = 57.2957763671875;

std::uint32_t g_randomState = 1;
bool g_seedOverridden = false;
int g_fixedSeed = 0;
// The value Timer last returned, while no Randomize has taken it yet.
bool g_timerRead = false;
int g_lastTimer = 0;

int Draw() {
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

std::uint32_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CoreClock g_clock = SteadyMs;

float Deg(double radians) { return static_cast<float>(radians * kRadToDeg); }
double Rad(float degrees) { return static_cast<double>(degrees) * kDegToRad; }
}  // namespace

void SetCoreClock(CoreClock clock) { g_clock = clock ? clock : SteadyMs; }
std::uint32_t CoreNowMs() { return g_clock(); }

void OverrideClockSeed(bool on, int seed) {
  g_seedOverridden = on;
  g_fixedSeed = seed;
  g_timerRead = false;
}

void Randomize(int seed) {
  const bool fromClock = g_timerRead && seed == g_lastTimer;
  g_timerRead = false;
  g_randomState = static_cast<std::uint32_t>(g_seedOverridden && fromClock ? g_fixedSeed : seed);
}

int Rnd(int n) {
  if (n <= 0) return 0;
  int s = 0;
  if (n > 1000) s = Draw() * 1000;
  if (n > 100) s += Draw() * 100;
  if (n > 10) s += Draw() * 10;
  s += Draw();
  // n + 1 overflows int for INT_MAX.
  return static_cast<int>(static_cast<long long>(s) % (static_cast<long long>(n) + 1));
}

int Timer() {
  g_lastTimer = static_cast<int>(CoreNowMs());
  g_timerRead = true;
  return g_lastTimer;
}

float Sqrt(float x) { return std::sqrt(x); }
float Abs(float x) { return std::fabs(x); }

int Int(float x) {
  // Truncation of a value int cannot hold is undefined in C++: saturate, NaN gives 0.
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0f) return INT_MAX;
  if (x <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(x);
}

float Ceil(float x) { return std::ceil(x); }
float Floor(float x) { return std::floor(x); }
float Exp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
float Sin(float degrees) { return static_cast<float>(std::sin(Rad(degrees))); }
float Cos(float degrees) { return static_cast<float>(std::cos(Rad(degrees))); }
float Tan(float degrees) { return static_cast<float>(std::tan(Rad(degrees))); }
float HSin(float value) { return static_cast<float>(std::sinh(Rad(value))); }
float HCos(float value) { return static_cast<float>(std::cosh(Rad(value))); }
float HTan(float value) { return static_cast<float>(std::tanh(Rad(value))); }
float ASin(float x) { return Deg(std::asin(static_cast<double>(x))); }
float ACos(float x) { return Deg(std::acos(static_cast<double>(x))); }
float ATan(float x) { return Deg(std::atan(static_cast<double>(x))); }
float ATanFull(float y, float x) {
  return Deg(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float WrapValue(float angle) {
  // Truncation saturates the way the hardware conversion does, so huge values and NaN fall
  // through to the bounded loop below and give 0 instead of undefined behaviour.
  const bool fits = std::fabs(angle) < 2147483648.0f;
  const int a = fits ? static_cast<int>(angle) : INT_MIN;
  double r = static_cast<double>(angle) - (a - a % 360);
  for (int round = 0; round < 10000; ++round) {
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;
    // Rounding to float can land on 360 itself.
    if (r >= 0.0 && r < 360.0) return static_cast<float>(r) < 360.0f ? static_cast<float>(r) : 0.0f;
  }
  return 0.0f;
}

float CurveValue(float destination, float current, float speed) {
  const float s = speed < 1.0f ? 1.0f : speed;
  return current + (destination - current) / s;
}

float CurveAngle(float destination, float current, float speed) {
  const float s = speed < 1.0f ? 1.0f : speed;
  const float d = WrapValue(destination);
  const float c = WrapValue(current);
  float diff = d - c;
  if (diff < -180.0f) diff = (d + 360.0f) - c;
  if (diff > 180.0f) diff = d - (c + 360.0f);
  return WrapValue(c + diff / s);
}

float NewXValue(float x, float angle, float distance) {
  return static_cast<float>(x + std::sin(Rad(angle)) * distance);
}
float NewYValue(float y, float angle, float distance) {
  return static_cast<float>(y - std::sin(Rad(angle)) * distance);
}
float NewZValue(float z, float angle, float distance) {
  return static_cast<float>(z + std::cos(Rad(angle)) * distance);
}
