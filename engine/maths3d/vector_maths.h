// Two-, three- and four-component single-precision vectors: arithmetic, splines and transforms
// by row-major matrices (row vectors on the left).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "engine/maths3d/matrix_maths.h"

namespace maths3d {

template <std::size_t N>
Vec<N> Add(const Vec<N>& a, const Vec<N>& b) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] + b[i];
  return r;
}

template <std::size_t N>
Vec<N> Subtract(const Vec<N>& a, const Vec<N>& b) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] - b[i];
  return r;
}

template <std::size_t N>
Vec<N> Scale(const Vec<N>& a, float s) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] * s;
  return r;
}

template <std::size_t N>
float Dot(const Vec<N>& a, const Vec<N>& b) {
  float r = a[0] * b[0];
  for (std::size_t i = 1; i < N; ++i) r += a[i] * b[i];
  return r;
}

template <std::size_t N>
float LengthSquared(const Vec<N>& a) {
  return Dot(a, a);
}

template <std::size_t N>
float Length(const Vec<N>& a) {
  return std::sqrt(Dot(a, a));
}

// a divided by its length; the zero vector stays the zero vector.
template <std::size_t N>
Vec<N> Normalize(const Vec<N>& a) {
  const float length = Length(a);
  Vec<N> r{};
  if (length == 0.0f) return r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] / length;
  return r;
}

inline Vec<3> Cross(const Vec<3>& a, const Vec<3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

template <std::size_t N>
Vec<N> Lerp(const Vec<N>& a, const Vec<N>& b, float s) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] + s * (b[i] - a[i]);
  return r;
}

// Per component; where either is NaN the component of b is taken, as the comparison fails.
template <std::size_t N>
Vec<N> Maximize(const Vec<N>& a, const Vec<N>& b) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] > b[i] ? a[i] : b[i];
  return r;
}

template <std::size_t N>
Vec<N> Minimize(const Vec<N>& a, const Vec<N>& b) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] < b[i] ? a[i] : b[i];
  return r;
}

template <std::size_t N>
Vec<N> BaryCentric(const Vec<N>& a, const Vec<N>& b, const Vec<N>& c, float f, float g) {
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i] + f * (b[i] - a[i]) + g * (c[i] - a[i]);
  return r;
}

// Through b (s = 0) and c (s = 1), shaped by the outer points a and d.
template <std::size_t N>
Vec<N> CatmullRom(const Vec<N>& a, const Vec<N>& b, const Vec<N>& c, const Vec<N>& d, float s) {
  const float s2 = s * s, s3 = s2 * s;
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) {
    r[i] = 0.5f * (2 * b[i] + (c[i] - a[i]) * s + (2 * a[i] - 5 * b[i] + 4 * c[i] - d[i]) * s2 +
                   (3 * b[i] - a[i] - 3 * c[i] + d[i]) * s3);
  }
  return r;
}

// From position p0 with tangent t0 (s = 0) to position p1 with tangent t1 (s = 1).
template <std::size_t N>
Vec<N> Hermite(const Vec<N>& p0, const Vec<N>& t0, const Vec<N>& p1, const Vec<N>& t1, float s) {
  const float s2 = s * s, s3 = s2 * s;
  const float h1 = 2 * s3 - 3 * s2 + 1, h2 = s3 - 2 * s2 + s, h3 = -2 * s3 + 3 * s2, h4 = s3 - s2;
  Vec<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = h1 * p0[i] + h2 * t0[i] + h3 * p1[i] + h4 * t1[i];
  return r;
}

// (x, y, z, w) times m.
inline Vec<4> Transform(const Vec<4>& v, const Matrix& m) {
  Vec<4> r;
  for (int j = 0; j < 4; ++j)
    r[j] = v[0] * m.m[j] + v[1] * m.m[4 + j] + v[2] * m.m[8 + j] + v[3] * m.m[12 + j];
  return r;
}

// (x, y, z, 1) times m, divided by the resulting w (a w of 0 gives infinities or NaN).
inline Vec<3> TransformCoord(const Vec<3>& v, const Matrix& m) {
  const Vec<4> t = Transform(Vec<4>{v[0], v[1], v[2], 1}, m);
  return {t[0] / t[3], t[1] / t[3], t[2] / t[3]};
}

inline Vec<2> TransformCoord(const Vec<2>& v, const Matrix& m) {
  const Vec<4> t = Transform(Vec<4>{v[0], v[1], 0, 1}, m);
  return {t[0] / t[3], t[1] / t[3]};
}

// (x, y, z, 0) times m: directions ignore the translation row.
inline Vec<3> TransformNormal(const Vec<3>& v, const Matrix& m) {
  const Vec<4> t = Transform(Vec<4>{v[0], v[1], v[2], 0}, m);
  return {t[0], t[1], t[2]};
}

struct ViewportBox {
  float x = 0, y = 0, width = 640, height = 480, minZ = 0, maxZ = 1;
};

// Through world, view and projection, then into the viewport: x and y in pixels (y down),
// z in the viewport's depth range.
inline Vec<3> Project(const Vec<3>& v, const ViewportBox& vp, const Matrix& projection,
                      const Matrix& view, const Matrix& world) {
  const Vec<3> c = TransformCoord(v, Multiply(Multiply(world, view), projection));
  return {vp.x + (1 + c[0]) * vp.width / 2, vp.y + (1 - c[1]) * vp.height / 2,
          vp.minZ + c[2] * (vp.maxZ - vp.minZ)};
}

}  // namespace maths3d
