// The vector commands. Each resolves its numbers (kinds, then existence in role order), then
// computes on copies, so the result may be one of the inputs.
#include <cstddef>

#include "engine/core/error_trace.h"
#include "engine/maths3d/command_checks.h"
#include "engine/tread.h"

namespace maths3d {
namespace {

// Maps a component count to its Kind by the enum's values: N = 2, 3, 4 give 1, 2, 3, that is
// Vector2, Vector3, Vector4; N = 5 would give 4, which is Kind::Matrix, so only those three sizes
// fit.
template <std::size_t N>
constexpr Kind kVector = static_cast<Kind>(N - 1);

// N is given explicitly at every call, so the braced list from SetVectorN converts straight to
// Vec<N>, and the floats are stored without reading the old values.
template <std::size_t N>
void Set(const char* command, int v, const Vec<N>& values) {
  float* p[1];
  if (Resolve(command, {{v, kVector<N>, "matrix"}}, p)) StoreVector<N>(p[0], values);
}

// source comes first in the list, so p[0] is the source and p[1] the destination, the reverse of
// the parameter order; swapping the indices would copy the wrong way.
template <std::size_t N>
void Copy(const char* command, int destination, int source) {
  float* p[2];
  if (!Resolve(
          command,
          {{source, kVector<N>, "source vector"}, {destination, kVector<N>, "destination vector"}},
          p))
    return;
  StoreVector<N>(p[1], LoadVector<N>(p[0]));
}

// result = f(a, b)
template <std::size_t N, typename F>
void Combine(const char* command, int result, int a, int b, F f) {
  // p[0] is the result, p[1] is a and p[2] is b; f is any callable taking two Vec<N> and returning
  // Vec<N>, whether a template instance like Add<N> or a capturing lambda.
  float* p[3];
  if (!Resolve(command,
               {{result, kVector<N>, "result vector"},
                {a, kVector<N>, "vector a"},
                {b, kVector<N>, "vector b"}},
               p))
    return;
  StoreVector<N>(p[0], f(LoadVector<N>(p[1]), LoadVector<N>(p[2])));
}

// result = f(source)
template <std::size_t N, typename F>
void Convert(const char* command, int result, int source, F f) {
  // f gets one Vec<N> and must return a Vec<N>; Normalize<N> and the scaling lambda both have that
  // shape.
  float* p[2];
  if (!Resolve(command,
               {{result, kVector<N>, "result vector"}, {source, kVector<N>, "source vector"}}, p))
    return;
  StoreVector<N>(p[0], f(LoadVector<N>(p[1])));
}

// v = v · s
template <std::size_t N>
void ScaleInPlace(const char* command, int v, float s) {
  // Loads, scales and stores back through the one pointer, changing the object in place rather
  // than writing a separate result.
  float* p[1];
  if (Resolve(command, {{v, kVector<N>, "vector"}}, p))
    StoreVector<N>(p[0], Scale(LoadVector<N>(p[0]), s));
}

// f(v), or 0 when v cannot be used.
template <std::size_t N, typename F>
auto Query(const char* command, int v, F f) -> decltype(f(Vec<N>{})) {
  // The return type follows f: float for the component and length getters, int for the equality
  // tests, Vec<N> for GetVectorN. On a failed Resolve, {} gives 0 or an all-zero vector.
  float* p[1];
  if (!Resolve(command, {{v, kVector<N>, "vector"}}, p)) return {};
  return f(LoadVector<N>(p[0]));
}

// f(a, b), or 0 when a or b cannot be used.
template <std::size_t N, typename F>
auto QueryPair(const char* command, int a, int b, F f) -> decltype(f(Vec<N>{}, Vec<N>{})) {
  // IsEqualVectorN and IsNotEqualVectorN both return 0 when either number fails, so a 0 from
  // IsNotEqual does not by itself mean the vectors are equal.
  float* p[2];
  if (!Resolve(command, {{a, kVector<N>, "vector a"}, {b, kVector<N>, "vector b"}}, p)) return {};
  return f(LoadVector<N>(p[0]), LoadVector<N>(p[1]));
}

// !(a[i] == b[i]) makes a NaN component unequal even to itself, while 0.0f and -0.0f compare
// equal.
template <std::size_t N>
bool Equal(const Vec<N>& a, const Vec<N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// a, b and c are all N-component vectors; f and g are plain floats passed through to BaryCentric
// once the four numbers resolve.
template <std::size_t N>
void BaryCentricCommand(const char* command, int result, int a, int b, int c, float f, float g) {
  float* p[4];
  if (!Resolve(command,
               {{result, kVector<N>, "result vector"},
                {a, kVector<N>, "vector a"},
                {b, kVector<N>, "vector b"},
                {c, kVector<N>, "vector c"}},
               p))
    return;
  StoreVector<N>(p[0],
                 BaryCentric(LoadVector<N>(p[1]), LoadVector<N>(p[2]), LoadVector<N>(p[3]), f, g));
}

// result = spline(a, b, c, d, s)
template <std::size_t N, typename F>
void Spline(const char* command, int result, int a, int b, int c, int d, float s, F spline) {
  // Five numbers resolve in list order, so p[1] to p[4] hold a to d in parameter order; the same
  // helper serves CatmullRom<N> and Hermite<N>, which take identical arguments.
  float* p[5];
  if (!Resolve(command,
               {{result, kVector<N>, "result vector"},
                {a, kVector<N>, "vector a"},
                {b, kVector<N>, "vector b"},
                {c, kVector<N>, "vector c"},
                {d, kVector<N>, "vector d"}},
               p))
    return;
  StoreVector<N>(p[0], spline(LoadVector<N>(p[1]), LoadVector<N>(p[2]), LoadVector<N>(p[3]),
                              LoadVector<N>(p[4]), s));
}

// result = f(source, matrix)
template <std::size_t N, typename F>
void TransformCommand(const char* command, int result, int source, int matrix, F f) {
  // The matrix is checked as Kind::Matrix, while result and source share the vector size N, so a
  // result number can never alias the matrix.
  float* p[3];
  if (!Resolve(command,
               {{result, kVector<N>, "result vector"},
                {source, kVector<N>, "source vector"},
                {matrix, Kind::Matrix, "matrix"}},
               p))
    return;
  StoreVector<N>(p[0], f(LoadVector<N>(p[1]), LoadMatrix(p[2])));
}

}  // namespace
}  // namespace maths3d

using namespace maths3d;

// Stamps out nineteen commands for one size N: ##N builds names such as CopyVector3, and
// "CopyVector" #N joins two string literals into "CopyVector3" for Resolve. Only components that
// every size has are read here; the Z and W getters are written out below for the sizes that have
// them.
#define TA_VECTOR_COMMANDS(N)                                                                   \
  void CopyVector##N(int destination, int source) {                                             \
    TA_COMMAND(destination, source);                                                            \
    Copy<N>("CopyVector" #N, destination, source);                                              \
  }                                                                                             \
  void AddVector##N(int result, int a, int b) {                                                 \
    TA_COMMAND(result, a, b);                                                                   \
    Combine<N>("AddVector" #N, result, a, b, Add<N>);                                           \
  }                                                                                             \
  void SubtractVector##N(int result, int a, int b) {                                            \
    TA_COMMAND(result, a, b);                                                                   \
    Combine<N>("SubtractVector" #N, result, a, b, Subtract<N>);                                 \
  }                                                                                             \
  void MultiplyVector##N(int v, float s) {                                                      \
    TA_COMMAND(v, s);                                                                           \
    ScaleInPlace<N>("MultiplyVector" #N, v, s);                                                 \
  }                                                                                             \
  void DivideVector##N(int v, float s) {                                                        \
    TA_COMMAND(v, s);                                                                           \
    ScaleInPlace<N>("DivideVector" #N, v, 1.0f / s);                                            \
  }                                                                                             \
  int IsEqualVector##N(int a, int b) {                                                          \
    TA_COMMAND(a, b);                                                                           \
    return QueryPair<N>("IsEqualVector" #N, a, b,                                               \
                        [](const Vec<N>& x, const Vec<N>& y) { return Equal(x, y) ? 1 : 0; });  \
  }                                                                                             \
  int IsNotEqualVector##N(int a, int b) {                                                       \
    TA_COMMAND(a, b);                                                                           \
    return QueryPair<N>("IsNotEqualVector" #N, a, b,                                            \
                        [](const Vec<N>& x, const Vec<N>& y) { return Equal(x, y) ? 0 : 1; });  \
  }                                                                                             \
  float GetXVector##N(int v) {                                                                  \
    TA_COMMAND(v);                                                                              \
    return Query<N>("GetXVector" #N, v, [](const Vec<N>& x) { return x[0]; });                  \
  }                                                                                             \
  float GetYVector##N(int v) {                                                                  \
    TA_COMMAND(v);                                                                              \
    return Query<N>("GetYVector" #N, v, [](const Vec<N>& x) { return x[1]; });                  \
  }                                                                                             \
  void GetBaryCentricCoordinatesVector##N(int result, int a, int b, int c, float f, float g) {  \
    TA_COMMAND(result, a, b, c, f, g);                                                          \
    BaryCentricCommand<N>("GetBaryCentricCoordinatesVector" #N, result, a, b, c, f, g);         \
  }                                                                                             \
  void CatmullRomVector##N(int result, int a, int b, int c, int d, float s) {                   \
    TA_COMMAND(result, a, b, c, d, s);                                                          \
    Spline<N>("CatmullRomVector" #N, result, a, b, c, d, s, CatmullRom<N>);                     \
  }                                                                                             \
  void HermiteVector##N(int result, int a, int b, int c, int d, float s) {                      \
    TA_COMMAND(result, a, b, c, d, s);                                                          \
    Spline<N>("HermiteVector" #N, result, a, b, c, d, s, Hermite<N>);                           \
  }                                                                                             \
  float GetLengthVector##N(int v) {                                                             \
    TA_COMMAND(v);                                                                              \
    return Query<N>("GetLengthVector" #N, v, Length<N>);                                        \
  }                                                                                             \
  float GetLengthSquaredVector##N(int v) {                                                      \
    TA_COMMAND(v);                                                                              \
    return Query<N>("GetLengthSquaredVector" #N, v, LengthSquared<N>);                          \
  }                                                                                             \
  void LinearInterpolationVector##N(int result, int a, int b, float s) {                        \
    TA_COMMAND(result, a, b, s);                                                                \
    Combine<N>("LinearInterpolationVector" #N, result, a, b,                                    \
               [s](const Vec<N>& x, const Vec<N>& y) { return Lerp(x, y, s); });                \
  }                                                                                             \
  void MaximizeVector##N(int result, int a, int b) {                                            \
    TA_COMMAND(result, a, b);                                                                   \
    Combine<N>("MaximizeVector" #N, result, a, b, Maximize<N>);                                 \
  }                                                                                             \
  void MinimizeVector##N(int result, int a, int b) {                                            \
    TA_COMMAND(result, a, b);                                                                   \
    Combine<N>("MinimizeVector" #N, result, a, b, Minimize<N>);                                 \
  }                                                                                             \
  void NormalizeVector##N(int result, int source) {                                             \
    TA_COMMAND(result, source);                                                                 \
    Convert<N>("NormalizeVector" #N, result, source, Normalize<N>);                             \
  }                                                                                             \
  void ScaleVector##N(int result, int source, float s) {                                        \
    TA_COMMAND(result, source, s);                                                              \
    Convert<N>("ScaleVector" #N, result, source, [s](const Vec<N>& x) { return Scale(x, s); }); \
  }

// Each expansion defines the same nineteen commands for 2, 3 and 4 components; SetVectorN stays
// outside because its number of float parameters differs per size.
TA_VECTOR_COMMANDS(2)
TA_VECTOR_COMMANDS(3)
TA_VECTOR_COMMANDS(4)

void SetVector2(int v, float x, float y) {
  TA_COMMAND(v, x, y);
  Set<2>("SetVector2", v, {x, y});
}
void SetVector3(int v, float x, float y, float z) {
  TA_COMMAND(v, x, y, z);
  Set<3>("SetVector3", v, {x, y, z});
}
void SetVector4(int v, float x, float y, float z, float w) {
  TA_COMMAND(v, x, y, z, w);
  Set<4>("SetVector4", v, {x, y, z, w});
}

// Index 2 is the third component, present only in the three- and four-float kinds, so there is no
// GetZVector2.
float GetZVector3(int v) {
  TA_COMMAND(v);
  return Query<3>("GetZVector3", v, [](const Vec<3>& x) { return x[2]; });
}
float GetZVector4(int v) {
  TA_COMMAND(v);
  return Query<4>("GetZVector4", v, [](const Vec<4>& x) { return x[2]; });
}
float GetWVector4(int v) {
  TA_COMMAND(v);
  return Query<4>("GetWVector4", v, [](const Vec<4>& x) { return x[3]; });
}

// Returns the z of the 3D cross product: (1, 0) and (0, 1) give 1, swapped they give -1, and
// parallel vectors give 0. A positive result means b turns counter-clockwise from a in a y-up
// frame.
float GetCCWVector2(int a, int b) {
  TA_COMMAND(a, b);
  return QueryPair<2>("GetCCWVector2", a, b,
                      [](const Vec<2>& x, const Vec<2>& y) { return x[0] * y[1] - x[1] * y[0]; });
}
float DotProductVector2(int a, int b) {
  TA_COMMAND(a, b);
  // Dot<2> names a single instance of the template, so it can be passed straight to QueryPair
  // without a wrapping lambda.
  return QueryPair<2>("DotProductVector2", a, b, Dot<2>);
}
float DotProductVector3(int a, int b) {
  TA_COMMAND(a, b);
  return QueryPair<3>("DotProductVector3", a, b, Dot<3>);
}
void CrossProductVector3(int result, int a, int b) {
  TA_COMMAND(result, a, b);
  // Cross has only a three-component form here, so it sits outside the per-size macro.
  Combine<3>("CrossProductVector3", result, a, b, Cross);
}

void TransformVectorCoordinates2(int result, int source, int matrix) {
  TA_COMMAND(result, source, matrix);
  // The lambda picks the Vec<2> form of TransformCoord at the call, because a bare name with
  // several forms gives F no single function to deduce.
  TransformCommand<2>("TransformVectorCoordinates2", result, source, matrix,
                      [](const Vec<2>& v, const Matrix& m) { return TransformCoord(v, m); });
}
void TransformVectorCoordinates3(int result, int source, int matrix) {
  TA_COMMAND(result, source, matrix);
  TransformCommand<3>("TransformVectorCoordinates3", result, source, matrix,
                      [](const Vec<3>& v, const Matrix& m) { return TransformCoord(v, m); });
}
void TransformVectorNormalCoordinates3(int result, int source, int matrix) {
  TA_COMMAND(result, source, matrix);
  // TransformNormal is passed bare, unlike TransformCoord above, so it names one function that F
  // can be deduced from.
  TransformCommand<3>("TransformVectorNormalCoordinates3", result, source, matrix, TransformNormal);
}
void TransformVectorCoordinates4(int result, int source, int matrix) {
  TA_COMMAND(result, source, matrix);
  TransformCommand<4>("TransformVectorCoordinates4", result, source, matrix, Transform);
}

// Projection, view and world resolve in that order after result and source; the viewport is not
// passed by number and is read through CurrentViewport at the moment of the call.
void ProjectVector3(int result, int source, int projection, int view, int world) {
  TA_COMMAND(result, source, projection, view, world);
  float* p[5];
  if (!Resolve("ProjectVector3",
               {{result, Kind::Vector3, "result vector"},
                {source, Kind::Vector3, "source vector"},
                {projection, Kind::Matrix, "projection matrix"},
                {view, Kind::Matrix, "view matrix"},
                {world, Kind::Matrix, "world matrix"}},
               p))
    return;
  StoreVector<3>(p[0], Project(LoadVector<3>(p[1]), CurrentViewport(), LoadMatrix(p[2]),
                               LoadMatrix(p[3]), LoadMatrix(p[4])));
}

// The identity lambda makes Query return the whole Vec<2>, which comes back as Vector2Values; a
// failed number gives all zeros.
Vector2Values GetVector2(int v) {
  TA_COMMAND(v);
  return Query<2>("GetVector2", v, [](const Vec<2>& x) { return x; });
}
Vector3Values GetVector3(int v) {
  TA_COMMAND(v);
  return Query<3>("GetVector3", v, [](const Vec<3>& x) { return x; });
}
Vector4Values GetVector4(int v) {
  TA_COMMAND(v);
  return Query<4>("GetVector4", v, [](const Vec<4>& x) { return x; });
}
