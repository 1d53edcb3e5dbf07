// 4x4 single-precision matrices: row-major, row vectors multiplied on the left, angles in
// radians, left- and right-handed builders as named. Every function computes in float.
#pragma once

#include <array>
#include <cstddef>

namespace maths3d {

struct Matrix {
  float m[16];
  float& at(int row, int column) { return m[row * 4 + column]; }
  float at(int row, int column) const { return m[row * 4 + column]; }
};

template <std::size_t N>
using Vec = std::array<float, N>;

// a · b; kept inline because MultiplyMatrix is measured against a plain multiply.
inline Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    const float* ai = a.m + i * 4;
    for (int j = 0; j < 4; ++j) {
      r.m[i * 4 + j] =
          ai[0] * b.m[j] + ai[1] * b.m[4 + j] + ai[2] * b.m[8 + j] + ai[3] * b.m[12 + j];
    }
  }
  return r;
}

Matrix Identity();
Matrix Transpose(const Matrix& a);

// The determinant of a. When it is not exactly 0, *out becomes the inverse; when it is 0 the
// matrix cannot be inverted and *out is left as it was.
float Inverse(const Matrix& a, Matrix* out);

Matrix LookAtLH(const Vec<3>& eye, const Vec<3>& at, const Vec<3>& up);
Matrix LookAtRH(const Vec<3>& eye, const Vec<3>& at, const Vec<3>& up);
Matrix OrthoLH(float width, float height, float zn, float zf);
Matrix OrthoRH(float width, float height, float zn, float zf);
Matrix PerspectiveLH(float width, float height, float zn, float zf);
Matrix PerspectiveRH(float width, float height, float zn, float zf);
Matrix PerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Matrix PerspectiveFovRH(float fovY, float aspect, float zn, float zf);

// Reflection in the plane a·x + b·y + c·z + d = 0, normalised first; a plane without a normal
// (a = b = c = 0) reflects nothing and gives the identity.
Matrix Reflection(float a, float b, float c, float d);

// Rotation by angle about the axis, normalised first (a zero axis leaves cos(angle) on the
// diagonal). Positive angles turn x towards y about z, y towards z about x, z towards x about y.
Matrix RotationAxis(const Vec<3>& axis, float angle);
Matrix RotationX(float angle);
Matrix RotationY(float angle);
Matrix RotationZ(float angle);
// Roll about z first, then pitch about x, then yaw about y.
Matrix YawPitchRoll(float yaw, float pitch, float roll);
Matrix Scaling(float x, float y, float z);
Matrix Translation(float x, float y, float z);

}  // namespace maths3d
