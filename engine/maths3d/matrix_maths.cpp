/*
 * Builds and combines the 4x4 float matrices declared in matrix_maths.h: identity, transpose, a
 * cofactor inverse, look-at views, orthographic and perspective projections, plane reflection,
 * axis and single-axis rotations, scaling and translation. Each builder returns a fresh Matrix by
 * value in the row-major, row-vector layout, so a translation sits in elements 12 to 14 and a view
 * keeps its axes in the columns. Both look-at builders share one private LookAt and differ only in
 * which way the forward vector points. YawPitchRoll composes three single-axis rotations with
 * Multiply.
 */
#include "engine/maths3d/matrix_maths.h"

#include <cmath>

#include "engine/maths3d/vector_maths.h"

namespace maths3d {

Matrix Identity() { return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Matrix Transpose(const Matrix& a) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.at(i, j) = a.at(j, i);
  return r;
}

// Cofactors from the 2x2 minors of the top and bottom row pairs.
float Inverse(const Matrix& m, Matrix* out) {
  const float* a = m.m;
  // b00 to b05 are the six 2x2 minors of rows 0 and 1, and b06 to b11 those of rows 2 and 3; the
  // determinant pairs each with its complementary minor. For the identity only b00 and b11 are
  // non-zero, so det = 1 and o[0] = a[5] * b11 = 1.
  const float b00 = a[0] * a[5] - a[1] * a[4];
  const float b01 = a[0] * a[6] - a[2] * a[4];
  const float b02 = a[0] * a[7] - a[3] * a[4];
  const float b03 = a[1] * a[6] - a[2] * a[5];
  const float b04 = a[1] * a[7] - a[3] * a[5];
  const float b05 = a[2] * a[7] - a[3] * a[6];
  const float b06 = a[8] * a[13] - a[9] * a[12];
  const float b07 = a[8] * a[14] - a[10] * a[12];
  const float b08 = a[8] * a[15] - a[11] * a[12];
  const float b09 = a[9] * a[14] - a[10] * a[13];
  const float b10 = a[9] * a[15] - a[11] * a[13];
  const float b11 = a[10] * a[15] - a[11] * a[14];
  const float det = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
  // Only an exact 0 stops here, before out is touched; a tiny non-zero determinant still goes on
  // and yields very large elements.
  if (det == 0.0f) return 0.0f;
  const float r = 1.0f / det;
  float* o = out->m;
  o[0] = (a[5] * b11 - a[6] * b10 + a[7] * b09) * r;
  o[1] = (a[2] * b10 - a[1] * b11 - a[3] * b09) * r;
  o[2] = (a[13] * b05 - a[14] * b04 + a[15] * b03) * r;
  o[3] = (a[10] * b04 - a[9] * b05 - a[11] * b03) * r;
  o[4] = (a[6] * b08 - a[4] * b11 - a[7] * b07) * r;
  o[5] = (a[0] * b11 - a[2] * b08 + a[3] * b07) * r;
  o[6] = (a[14] * b02 - a[12] * b05 - a[15] * b01) * r;
  o[7] = (a[8] * b05 - a[10] * b02 + a[11] * b01) * r;
  o[8] = (a[4] * b10 - a[5] * b08 + a[7] * b06) * r;
  o[9] = (a[1] * b08 - a[0] * b10 - a[3] * b06) * r;
  o[10] = (a[12] * b04 - a[13] * b02 + a[15] * b00) * r;
  o[11] = (a[9] * b02 - a[8] * b04 - a[11] * b00) * r;
  o[12] = (a[5] * b07 - a[4] * b09 - a[6] * b06) * r;
  o[13] = (a[0] * b09 - a[1] * b07 + a[2] * b06) * r;
  o[14] = (a[13] * b01 - a[12] * b03 - a[14] * b00) * r;
  o[15] = (a[8] * b03 - a[9] * b01 + a[10] * b00) * r;
  return det;
}

namespace {

// The view matrix from its three axes: their dot products with the eye move it to the origin.
Matrix View(const Vec<3>& x, const Vec<3>& y, const Vec<3>& z, const Vec<3>& eye) {
  // Example: with the unit axes and eye (0, 0, -5) the bottom row is (0, 0, 5, 1), so the eye as a
  // row vector maps to the origin.
  return Matrix{{x[0], y[0], z[0], 0,  //
                 x[1], y[1], z[1], 0,  //
                 x[2], y[2], z[2], 0,  //
                 -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}};
}

Matrix LookAt(const Vec<3>& eye, const Vec<3>& forward, const Vec<3>& up) {
  const Vec<3> z = Normalize(forward);
  const Vec<3> x = Normalize(Cross(up, z));
  const Vec<3> y = Cross(z, x);
  return View(x, y, z, eye);
}

}  // namespace

Matrix LookAtLH(const Vec<3>& eye, const Vec<3>& at, const Vec<3>& up) {
  return LookAt(eye, Subtract(at, eye), up);
}

Matrix LookAtRH(const Vec<3>& eye, const Vec<3>& at, const Vec<3>& up) {
  // Forward points from the target back to the eye here, so the view's z axis faces away from what
  // it looks at.
  return LookAt(eye, Subtract(eye, at), up);
}

Matrix OrthoLH(float w, float h, float zn, float zf) {
  // Depth maps zn to 0 and zf to 1: with zn = 1 and zf = 11, m[10] = 0.1 and m[14] = -0.1, so z =
  // 1 gives 0 and z = 11 gives 1. x = ±w/2 maps to ±1.
  return Matrix{{2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1}};
}

Matrix OrthoRH(float w, float h, float zn, float zf) {
  return Matrix{{2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1}};
}

Matrix PerspectiveLH(float w, float h, float zn, float zf) {
  // m[11] = 1 copies z into w for the perspective divide; with zn = 1 and zf = 2, z' = 2z - 2,
  // giving 0 / 1 at the near plane and 2 / 2 = 1 at the far plane.
  return Matrix{{2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1,  //
                 0, 0, zn * zf / (zn - zf), 0}};
}

Matrix PerspectiveRH(float w, float h, float zn, float zf) {
  return Matrix{{2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zn - zf), -1,  //
                 0, 0, zn * zf / (zn - zf), 0}};
}

Matrix PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  // fovY is the full vertical angle in radians, halved for the tangent; fovY = π/2 gives yScale =
  // 1.
  const float yScale = 1 / std::tan(fovY / 2);
  return Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1,  //
                 0, 0, -zn * zf / (zf - zn), 0}};
}

Matrix PerspectiveFovRH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1 / std::tan(fovY / 2);
  return Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zn - zf), -1,  //
                 0, 0, zn * zf / (zn - zf), 0}};
}

Matrix Reflection(float a, float b, float c, float d) {
  const float length = std::sqrt(a * a + b * b + c * c);
  if (length == 0.0f) return Identity();
  // d is divided too, so the plane itself is unchanged. Example: (0, 2, 0, -4) becomes the plane y
  // = 2, with m[5] = -1 and m[13] = 4, so the origin reflects to (0, 4, 0).
  a /= length, b /= length, c /= length, d /= length;
  return Matrix{{-2 * a * a + 1, -2 * b * a, -2 * c * a, 0,  //
                 -2 * a * b, -2 * b * b + 1, -2 * c * b, 0,  //
                 -2 * a * c, -2 * b * c, -2 * c * c + 1, 0,  //
                 -2 * a * d, -2 * b * d, -2 * c * d, 1}};
}

Matrix RotationAxis(const Vec<3>& axis, float angle) {
  const Vec<3> v = Normalize(axis);
  const float x = v[0], y = v[1], z = v[2];
  const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return Matrix{{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,  //
                 t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,  //
                 t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,  //
                 0, 0, 0, 1}};
}

Matrix RotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // (0, 1, 0) times this matrix is (0, c, s), so an angle of π/2 takes y to z.
  return Matrix{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

Matrix RotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

Matrix RotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

Matrix YawPitchRoll(float yaw, float pitch, float roll) {
  // With row vectors the leftmost factor acts first, which is why the product is built as Z · X ·
  // Y.
  return Multiply(Multiply(RotationZ(roll), RotationX(pitch)), RotationY(yaw));
}

Matrix Scaling(float x, float y, float z) {
  return Matrix{{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}};
}

Matrix Translation(float x, float y, float z) {
  // The offset sits in the bottom row because points are row vectors with w = 1: (1, 2, 3, 1)
  // becomes (1 + x, 2 + y, 3 + z, 1).
  return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

}  // namespace maths3d
