// The matrix commands. Each resolves its numbers (kinds, then existence in role order), then
// computes on copies, so the result may be one of the inputs.
#include "engine/core/error_trace.h"
#include "engine/maths3d/command_checks.h"
#include "engine/tread.h"

namespace maths3d {
namespace {

// Shorthand for the kind every matrix argument is checked against in the Resolve lists below.
constexpr Kind kMatrix = Kind::Matrix;

// m = make(), for the builders and setters that take the matrix alone.
template <typename F>
void Build(const char* command, int m, F make) {
  // Resolve fills p with one pointer per listed number, in list order, only when every check
  // passes; make runs only after that, so a bad number skips the maths and leaves the matrix
  // untouched.
  float* p[1];
  if (Resolve(command, {{m, kMatrix, "matrix"}}, p)) StoreMatrix(p[0], make());
}

// result = f(a, b), element by element.
template <typename F>
void Elementwise(const char* command, int result, int a, int b, F f) {
  // p[0] is the result and p[1], p[2] are a and b, following the list order. All of r is computed
  // from the source floats before StoreMatrix writes anything, so a result that is also a still
  // reads the old a.
  float* p[3];
  if (!Resolve(
          command,
          {{result, kMatrix, "result matrix"}, {a, kMatrix, "matrix a"}, {b, kMatrix, "matrix b"}},
          p))
    return;
  Matrix r;
  for (int i = 0; i < 16; ++i) r.m[i] = f(p[1][i], p[2][i]);
  StoreMatrix(p[0], r);
}

// Scales the sixteen stored floats in place through the resolved pointer, with no Load or Store
// step, since each element depends only on itself.
void ScaleElements(const char* command, int m, float s) {
  float* p[1];
  if (!Resolve(command, {{m, kMatrix, "matrix"}}, p)) return;
  for (int i = 0; i < 16; ++i) p[0][i] *= s;
}

bool Equal(const float* a, const float* b) {
  for (int i = 0; i < 16; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// Returns 1 when the equality of a and b matches wantEqual. A failed Resolve returns 0 for both
// IsEqualMatrix and IsNotEqualMatrix, so a 0 from either is not proof of the other answer.
int Compare(const char* command, int a, int b, bool wantEqual) {
  float* p[2];
  if (!Resolve(command, {{a, kMatrix, "matrix a"}, {b, kMatrix, "matrix b"}}, p)) return 0;
  return Equal(p[0], p[1]) == wantEqual ? 1 : 0;
}

// result = f(source)
template <typename F>
void Convert(const char* command, int result, int source, F f) {
  float* p[2];
  if (!Resolve(command, {{result, kMatrix, "result matrix"}, {source, kMatrix, "source matrix"}},
               p))
    return;
  StoreMatrix(p[0], f(LoadMatrix(p[1])));
}

template <typename F>
void LookAtCommand(const char* command, int result, int eye, int at, int up, F lookAt) {
  float* p[4];
  if (!Resolve(command,
               {{result, kMatrix, "result matrix"},
                {eye, Kind::Vector3, "eye vector"},
                {at, Kind::Vector3, "at vector"},
                {up, Kind::Vector3, "up vector"}},
               p))
    return;
  StoreMatrix(p[0], lookAt(LoadVector<3>(p[1]), LoadVector<3>(p[2]), LoadVector<3>(p[3])));
}

// m = the camera's matrix; unchanged when there is no camera link.
void FromCamera(const char* command, int m, const float* (*camera)()) {
  // camera is called only after m resolves; a null pointer from it leaves m holding its previous
  // values.
  float* p[1];
  if (!Resolve(command, {{m, kMatrix, "matrix"}}, p)) return;
  if (const float* source = camera()) StoreMatrix(p[0], LoadMatrix(source));
}

}  // namespace
}  // namespace maths3d

using namespace maths3d;

// source is listed first, so p[0] is the source and p[1] the destination, the reverse of the
// parameter order; swapping the indices would copy the wrong way.
void CopyMatrix(int destination, int source) {
  TA_COMMAND(destination, source);
  float* p[2];
  if (Resolve("CopyMatrix",
              {{source, kMatrix, "source matrix"}, {destination, kMatrix, "destination matrix"}},
              p))
    StoreMatrix(p[1], LoadMatrix(p[0]));
}

void AddMatrix(int result, int a, int b) {
  TA_COMMAND(result, a, b);
  Elementwise("AddMatrix", result, a, b, [](float x, float y) { return x + y; });
}

void SubtractMatrix(int result, int a, int b) {
  TA_COMMAND(result, a, b);
  Elementwise("SubtractMatrix", result, a, b, [](float x, float y) { return x - y; });
}

// With row vectors multiplied on the left, v · (a · b) applies a first and then b; for example a =
// Scaling(2, 2, 2) and b = Translation(1, 0, 0) take (1, 0, 0) to (3, 0, 0).
void MultiplyMatrix(int result, int a, int b) {
  TA_COMMAND(result, a, b);
  float* p[3];
  if (!Resolve(
          "MultiplyMatrix",
          {{result, kMatrix, "result matrix"}, {a, kMatrix, "matrix a"}, {b, kMatrix, "matrix b"}},
          p))
    return;
  StoreMatrix(p[0], Multiply(LoadMatrix(p[1]), LoadMatrix(p[2])));
}

void MultiplyMatrix(int m, float s) {
  TA_COMMAND(m, s);
  ScaleElements("MultiplyMatrix", m, s);
}
// Division is a multiply by the reciprocal, so s = 4 scales every element by 0.25.
void DivideMatrix(int m, float s) {
  TA_COMMAND(m, s);
  ScaleElements("DivideMatrix", m, 1.0f / s);
}

int IsEqualMatrix(int a, int b) {
  TA_COMMAND(a, b);
  return Compare("IsEqualMatrix", a, b, true);
}
int IsNotEqualMatrix(int a, int b) {
  TA_COMMAND(a, b);
  return Compare("IsNotEqualMatrix", a, b, false);
}

void SetIdentityMatrix(int m) {
  TA_COMMAND(m);
  Build("SetIdentityMatrix", m, Identity);
}

// Only an exact match with Identity() gives 1; rounding from composed rotations or an inverse can
// leave a near-identity that returns 0.
int IsIdentityMatrix(int m) {
  TA_COMMAND(m);
  float* p[1];
  if (!Resolve("IsIdentityMatrix", {{m, kMatrix, "matrix"}}, p)) return 0;
  return Equal(p[0], Identity().m) ? 1 : 0;
}

// result is loaded before Inverse runs because Inverse leaves its output alone when the
// determinant is 0; storing that copy back keeps result's old values for a singular source. The
// return is the determinant, and 0 for either a singular source or a failed Resolve.
float InverseMatrix(int result, int source) {
  TA_COMMAND(result, source);
  float* p[2];
  if (!Resolve("InverseMatrix",
               {{result, kMatrix, "result matrix"}, {source, kMatrix, "source matrix"}}, p))
    return 0;
  Matrix inverse = LoadMatrix(p[0]);
  const float det = Inverse(LoadMatrix(p[1]), &inverse);
  StoreMatrix(p[0], inverse);
  return det;
}

void TransposeMatrix(int result, int source) {
  TA_COMMAND(result, source);
  Convert("TransposeMatrix", result, source, Transpose);
}

// The two look-at commands share LookAtCommand and differ only in the builder passed, which
// decides whether the view looks towards at or away from it.
void BuildLookAtLHMatrix(int result, int eye, int at, int up) {
  TA_COMMAND(result, eye, at, up);
  LookAtCommand("BuildLookAtLHMatrix", result, eye, at, up, LookAtLH);
}
void BuildLookAtRHMatrix(int result, int eye, int at, int up) {
  TA_COMMAND(result, eye, at, up);
  LookAtCommand("BuildLookAtRHMatrix", result, eye, at, up, LookAtRH);
}

// The lambdas capture the float arguments by reference and are only called inside Build before it
// returns, so the references never outlive the arguments.
void BuildOrthoLHMatrix(int m, float w, float h, float zn, float zf) {
  TA_COMMAND(m, w, h, zn, zf);
  Build("BuildOrthoLHMatrix", m, [&] { return OrthoLH(w, h, zn, zf); });
}
void BuildOrthoRHMatrix(int m, float w, float h, float zn, float zf) {
  TA_COMMAND(m, w, h, zn, zf);
  Build("BuildOrthoRHMatrix", m, [&] { return OrthoRH(w, h, zn, zf); });
}
void BuildPerspectiveLHMatrix(int m, float w, float h, float zn, float zf) {
  TA_COMMAND(m, w, h, zn, zf);
  Build("BuildPerspectiveLHMatrix", m, [&] { return PerspectiveLH(w, h, zn, zf); });
}
void BuildPerspectiveRHMatrix(int m, float w, float h, float zn, float zf) {
  TA_COMMAND(m, w, h, zn, zf);
  Build("BuildPerspectiveRHMatrix", m, [&] { return PerspectiveRH(w, h, zn, zf); });
}
void BuildPerspectiveFovLHMatrix(int m, float fov, float aspect, float zn, float zf) {
  TA_COMMAND(m, fov, aspect, zn, zf);
  Build("BuildPerspectiveFovLHMatrix", m, [&] { return PerspectiveFovLH(fov, aspect, zn, zf); });
}
void BuildPerspectiveFovRHMatrix(int m, float fov, float aspect, float zn, float zf) {
  TA_COMMAND(m, fov, aspect, zn, zf);
  Build("BuildPerspectiveFovRHMatrix", m, [&] { return PerspectiveFovRH(fov, aspect, zn, zf); });
}

void BuildReflectionMatrix(int m, float a, float b, float c, float d) {
  TA_COMMAND(m, a, b, c, d);
  Build("BuildReflectionMatrix", m, [&] { return Reflection(a, b, c, d); });
}

void BuildRotationAxisMatrix(int result, int axis, float angle) {
  TA_COMMAND(result, axis, angle);
  float* p[2];
  if (Resolve("BuildRotationAxisMatrix",
              {{result, kMatrix, "result matrix"}, {axis, Kind::Vector3, "rotation axis vector"}},
              p))
    StoreMatrix(p[0], RotationAxis(LoadVector<3>(p[1]), angle));
}

void RotateXMatrix(int m, float angle) {
  TA_COMMAND(m, angle);
  Build("RotateXMatrix", m, [&] { return RotationX(angle); });
}
void RotateYMatrix(int m, float angle) {
  TA_COMMAND(m, angle);
  Build("RotateYMatrix", m, [&] { return RotationY(angle); });
}
void RotateZMatrix(int m, float angle) {
  TA_COMMAND(m, angle);
  Build("RotateZMatrix", m, [&] { return RotationZ(angle); });
}
void RotateYawPitchRollMatrix(int m, float yaw, float pitch, float roll) {
  TA_COMMAND(m, yaw, pitch, roll);
  Build("RotateYawPitchRollMatrix", m, [&] { return YawPitchRoll(yaw, pitch, roll); });
}

void ScaleMatrix(int m, float x, float y, float z) {
  TA_COMMAND(m, x, y, z);
  Build("ScaleMatrix", m, [&] { return Scaling(x, y, z); });
}
void TranslateMatrix(int m, float x, float y, float z) {
  TA_COMMAND(m, x, y, z);
  Build("TranslateMatrix", m, [&] { return Translation(x, y, z); });
}

// The world matrix is always the identity; no world state is read, and only m is checked.
void GetWorldMatrix(int m) {
  TA_COMMAND(m);
  Build("GetWorldMatrix", m, Identity);
}
// CameraView and CameraProjection are passed as function pointers, so FromCamera reads whichever
// camera matrix is current at the time of the call.
void GetViewMatrix(int m) {
  TA_COMMAND(m);
  FromCamera("GetViewMatrix", m, CameraView);
}
void GetProjectionMatrix(int m) {
  TA_COMMAND(m);
  FromCamera("GetProjectionMatrix", m, CameraProjection);
}

// r{} zeroes the values first, so a failed Resolve returns all zeros rather than uninitialised
// floats.
MatrixValues GetMatrix(int m) {
  TA_COMMAND(m);
  float* p[1];
  MatrixValues r{};
  if (Resolve("GetMatrix", {{m, kMatrix, "vector"}}, p)) std::memcpy(r.data(), p[0], sizeof r);
  return r;
}
