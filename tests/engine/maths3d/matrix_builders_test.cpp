// Every matrix builder against values worked out here in double precision from the textbook
// description of the transform (how it moves points), not from the library's formulas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "maths3d_fixture.h"

namespace {

using D3 = std::array<double, 3>;
using D4x4 = std::array<std::array<double, 4>, 4>;

D3 Sub(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double DotD(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 CrossD(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
D3 Unit(const D3& a) {
  // Divides by the length, so a zero vector would give non-numbers; every axis and direction
  // passed in here has length.
  const double l = std::sqrt(DotD(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}

// The affine matrix (row vectors on the left) of a map of points.
D4x4 FromPointMap(const std::function<D3(const D3&)>& map) {
  const D3 origin = map({0, 0, 0});
  D4x4 m{};
  for (int i = 0; i < 3; ++i) {
    D3 e{};
    e[i] = 1;
    const D3 image = map(e);
    for (int j = 0; j < 3; ++j) m[i][j] = image[j] - origin[j];
  }
  for (int j = 0; j < 3; ++j) m[3][j] = origin[j];
  m[3][3] = 1;
  return m;
}

// Rodrigues: v turned by angle about the unit axis k (x towards y about z).
D3 Turn(const D3& v, const D3& axis, double angle) {
  // The axis need not be unit length. Example: (1, 0, 0) about z by π/2 gives k×v = (0, 1, 0), c =
  // 0, s = 1 and kd = 0, so the result is (0, 1, 0): x turns towards y.
  const D3 k = Unit(axis);
  const D3 kv = CrossD(k, v);
  const double c = std::cos(angle), s = std::sin(angle), kd = DotD(k, v) * (1 - c);
  return {v[0] * c + kv[0] * s + k[0] * kd, v[1] * c + kv[1] * s + k[1] * kd,
          v[2] * c + kv[2] * s + k[2] * kd};
}

// Gauss-Jordan inverse with partial pivoting.
D4x4 InvertD(D4x4 a) {
  D4x4 r{};
  for (int i = 0; i < 4; ++i) r[i][i] = 1;
  for (int c = 0; c < 4; ++c) {
    // Partial pivoting: row c is swapped with the row that has the largest magnitude in column c,
    // so the division below uses the biggest divisor there is.
    int p = c;
    for (int i = c + 1; i < 4; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    std::swap(a[c], a[p]);
    std::swap(r[c], r[p]);
    const double d = a[c][c];
    for (int j = 0; j < 4; ++j) a[c][j] /= d, r[c][j] /= d;
    // Eliminates column c from every other row, above and below, so a is the identity after the
    // last column and r is the inverse.
    for (int i = 0; i < 4; ++i) {
      if (i == c) continue;
      const double f = a[i][c];
      for (int j = 0; j < 4; ++j) a[i][j] -= f * a[c][j], r[i][j] -= f * r[c][j];
    }
  }
  return r;
}

// A view matrix: the inverse of the camera's placement, whose rows are its right, up and
// forward axes and its position.
D4x4 View(const D3& eye, const D3& forward, const D3& up) {
  // r = up×f and u = f×r give a left-handed orthonormal basis even when up is not perpendicular to
  // forward. For eye (0, 0, −5) looking at the origin with up y: f = (0, 0, 1), r = (1, 0, 0), u =
  // (0, 1, 0), and the inverse moves points by (0, 0, 5).
  const D3 f = Unit(forward);
  const D3 r = Unit(CrossD(up, f));
  const D3 u = CrossD(f, r);
  return InvertD(D4x4{{{r[0], r[1], r[2], 0},
                       {u[0], u[1], u[2], 0},
                       {f[0], f[1], f[2], 0},
                       {eye[0], eye[1], eye[2], 1}}});
}

// Clip coordinates of a projection that sends view-space depth z (along +z for left-handed,
// −z for right-handed) from [zn, zf] to [0, 1] and divides by that depth.
D4x4 Projection(double xScale, double yScale, double zn, double zf, bool rightHanded) {
  // Column 3 holds s, so w is the view-space depth and the later divide by w is the perspective
  // divide. With zn = 1 and zf = 101 the depth terms are 1.01 and −1.01: depth 1 gives 0/1 and
  // depth 101 gives 101/101 = 1.
  const double s = rightHanded ? -1 : 1;  // depth = s·z
  // z' · depth = zf/(zf−zn) · depth − zn·zf/(zf−zn), so at depth zn it is 0 and at zf it is 1.
  return D4x4{{{xScale, 0, 0, 0},
               {0, yScale, 0, 0},
               {0, 0, s * zf / (zf - zn), s},
               {0, 0, -zn * zf / (zf - zn), 0}}};
}

D4x4 Ortho(double w, double h, double zn, double zf, bool rightHanded) {
  // x from −w/2 to w/2 maps to −1 to 1, likewise for y with h, and depth s·z from zn to zf maps to
  // 0 to 1. The map is affine, so FromPointMap gives its matrix exactly.
  const double s = rightHanded ? -1 : 1;
  return FromPointMap([=](const D3& p) {
    return D3{2 * p[0] / w, 2 * p[1] / h, (s * p[2] - zn) / (zf - zn)};
  });
}

struct BuilderCase {
  std::string name;
  // Matrix 1 is made once by the test and rebuilt by each case.
  std::function<void(int)> build;  // into matrix number 1 (vectors 2, 3, 4 are free)
  D4x4 expected;
};

void SetVector(int v, const D3& a) {
  // Makes the vector before setting it; the double values are narrowed to the floats the library
  // works in.
  MakeVector3(v);
  SetVector3(v, static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
}

std::vector<BuilderCase> Cases() {
  std::vector<BuilderCase> cases;
  // Each row is eye, target and up. The last two rows put the eye off every axis and tilt up, so
  // no view entry is trivially zero or one.
  const D3 eyes[][3] = {{{0, 0, -5}, {0, 0, 0}, {0, 1, 0}},
                        {{3, 4, -2}, {-1, 0.5, 6}, {0.2, 1, 0.1}},
                        {{-7, 2, 9}, {1, -3, 2}, {0, 0, 1}}};
  for (const auto& e : eyes) {
    const D3 eye = e[0], at = e[1], up = e[2];
    auto build = [=](bool rh) {
      return [=](int m) {
        SetVector(2, eye);
        SetVector(3, at);
        SetVector(4, up);
        rh ? BuildLookAtRHMatrix(m, 2, 3, 4) : BuildLookAtLHMatrix(m, 2, 3, 4);
      };
    };
    cases.push_back({"LookAtLH", build(false), View(eye, Sub(at, eye), up)});
    // A right-handed camera looks down −z, so its forward axis is eye − at, the opposite of the
    // left-handed one.
    cases.push_back({"LookAtRH", build(true), View(eye, Sub(eye, at), up)});
  }
  // Width, height, near and far; the last row has near and far close together, which makes the
  // depth terms large.
  const double frusta[][4] = {{640, 480, 1, 100}, {2, 3, 0.1, 10}, {10, 10, 5, 6}};
  for (const auto& f : frusta) {
    const double w = f[0], h = f[1], zn = f[2], zf = f[3];
    const float W = float(w), H = float(h), N = float(zn), F = float(zf);
    cases.push_back(
        {"OrthoLH", [=](int m) { BuildOrthoLHMatrix(m, W, H, N, F); }, Ortho(w, h, zn, zf, false)});
    cases.push_back(
        {"OrthoRH", [=](int m) { BuildOrthoRHMatrix(m, W, H, N, F); }, Ortho(w, h, zn, zf, true)});
    // The near plane's w by h window fills clip space.
    cases.push_back({"PerspectiveLH", [=](int m) { BuildPerspectiveLHMatrix(m, W, H, N, F); },
                     Projection(2 * zn / w, 2 * zn / h, zn, zf, false)});
    cases.push_back({"PerspectiveRH", [=](int m) { BuildPerspectiveRHMatrix(m, W, H, N, F); },
                     Projection(2 * zn / w, 2 * zn / h, zn, zf, true)});
  }
  const double fovs[][4] = {{M_PI / 4, 4.0 / 3, 1, 1000}, {1.2, 1, 0.5, 50}, {0.3, 2.5, 2, 3}};
  for (const auto& f : fovs) {
    const double fov = f[0], aspect = f[1], zn = f[2], zf = f[3];
    const float V = float(fov), A = float(aspect), N = float(zn), F = float(zf);
    // For fov π/4 with aspect 4/3, y = 1/tan(π/8) ≈ 2.414 and xScale = y/aspect ≈ 1.811.
    const double y = 1 / std::tan(fov / 2);  // the half-angle's cotangent
    cases.push_back({"PerspectiveFovLH", [=](int m) { BuildPerspectiveFovLHMatrix(m, V, A, N, F); },
                     Projection(y / aspect, y, zn, zf, false)});
    cases.push_back({"PerspectiveFovRH", [=](int m) { BuildPerspectiveFovRHMatrix(m, V, A, N, F); },
                     Projection(y / aspect, y, zn, zf, true)});
  }
  // Each row is (a, b, c, d) of the plane ax + by + cz + d = 0. The normals are not unit length,
  // so the builder must normalise; for (1, 2, 2, −6) the origin lies at signed distance −2 and is
  // mirrored to (4/3, 8/3, 8/3).
  const double planes[][4] = {{0, 1, 0, 0}, {1, 2, 2, -6}, {0, 0, -4, 8}};
  for (const auto& p : planes) {
    const D3 n{p[0], p[1], p[2]};
    const double d = p[3];
    cases.push_back(
        {"Reflection",
         [=](int m) { BuildReflectionMatrix(m, float(n[0]), float(n[1]), float(n[2]), float(d)); },
         FromPointMap([=](const D3& q) {
           // Mirror q through the plane: move it twice its signed distance back.
           const double l = std::sqrt(DotD(n, n));
           const double dist = (DotD(n, q) + d) / l;
           return Sub(q, D3{2 * dist * n[0] / l, 2 * dist * n[1] / l, 2 * dist * n[2] / l});
         })});
  }
  // Axis and angle: the axes are not unit length, and one angle is negative.
  const double turns[][4] = {{0, 0, 1, 0.5}, {1, 1, 1, 2.0}, {-3, 0.5, 2, -1.25}};
  for (const auto& t : turns) {
    const D3 axis{t[0], t[1], t[2]};
    const double a = t[3];
    cases.push_back({"RotationAxis",
                     [=](int m) {
                       SetVector(2, axis);
                       BuildRotationAxisMatrix(m, 2, float(a));
                     },
                     FromPointMap([=](const D3& q) { return Turn(q, axis, a); })});
  }
  // 4.0 is past π, so angles beyond a half-turn are covered too.
  for (double a : {0.3, -2.0, 4.0}) {
    const float A = float(a);
    cases.push_back({"RotateX", [=](int m) { RotateXMatrix(m, A); }, FromPointMap([=](const D3& q) {
                       return Turn(q, {1, 0, 0}, a);
                     })});
    cases.push_back({"RotateY", [=](int m) { RotateYMatrix(m, A); }, FromPointMap([=](const D3& q) {
                       return Turn(q, {0, 1, 0}, a);
                     })});
    cases.push_back({"RotateZ", [=](int m) { RotateZMatrix(m, A); }, FromPointMap([=](const D3& q) {
                       return Turn(q, {0, 0, 1}, a);
                     })});
  }
  const double ypr[][3] = {{0.4, 0, 0}, {0.3, -0.7, 1.1}, {2.5, 1.0, -0.2}};
  for (const auto& r : ypr) {
    const double yaw = r[0], pitch = r[1], roll = r[2];
    cases.push_back(
        {"YawPitchRoll",
         [=](int m) { RotateYawPitchRollMatrix(m, float(yaw), float(pitch), float(roll)); },
         FromPointMap([=](const D3& q) {
           // Roll about z is applied first, then pitch about x, then yaw about y. With row vectors
           // this makes the matrix Rz·Rx·Ry.
           return Turn(Turn(Turn(q, {0, 0, 1}, roll), {1, 0, 0}, pitch), {0, 1, 0}, yaw);
         })});
  }
  // Includes a zero factor (a singular scale) and a large one that makes the tolerance relative.
  const double xyz[][3] = {{2, 3, 4}, {-1, 0.5, 0}, {1e3, -7, 0.25}};
  for (const auto& v : xyz) {
    const D3 s{v[0], v[1], v[2]};
    const float X = float(s[0]), Y = float(s[1]), Z = float(s[2]);
    cases.push_back(
        {"Scale", [=](int m) { ScaleMatrix(m, X, Y, Z); }, FromPointMap([=](const D3& q) {
           return D3{q[0] * s[0], q[1] * s[1], q[2] * s[2]};
         })});
    cases.push_back(
        {"Translate", [=](int m) { TranslateMatrix(m, X, Y, Z); }, FromPointMap([=](const D3& q) {
           return D3{q[0] + s[0], q[1] + s[1], q[2] + s[2]};
         })});
  }
  return cases;
}

using Builders = Maths3dTest;

TEST_F(Builders, EveryBuilderMatchesTheTextbookTransform) {
  MakeMatrix(1);
  for (const BuilderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    c.build(1);
    // GetMatrix returns the 16 floats in row order, so entry (i, j) is at i·4 + j, matching the
    // expected matrices' rows.
    const std::array<float, 16> m = GetMatrix(1);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const double e = c.expected[i][j];
        // The tolerance scales with the entry: 2e-6 up to magnitude 1, and 2e-3 for the entry 1000
        // of a scale case.
        EXPECT_NEAR(m[i * 4 + j], e, 2e-6 * std::max(1.0, std::fabs(e)))
            << "row " << i << " col " << j;
      }
  }
  // No builder reported a code, across all the cases.
  EXPECT_EQ(error_, 0);
}

TEST_F(Builders, AnInverseTimesItsSourceIsTheIdentity) {
  MakeMatrix(1);
  MakeMatrix(2);
  MakeMatrix(3);
  MakeMatrix(4);
  for (int v : {5, 6, 7}) MakeVector3(v);
  SetVector3(5, 3, 4, -2);
  SetVector3(6, -1, 0.5f, 6);
  SetVector3(7, 0, 1, 0);
  // The third source chains rotation, scale and translation through MultiplyMatrix with the output
  // also an input; the fourth is a general matrix with no structure.
  const std::function<void()> sources[] = {
      [] { BuildLookAtLHMatrix(1, 5, 6, 7); },
      [] { BuildPerspectiveFovLHMatrix(1, 0.9f, 1.3f, 0.5f, 200); },
      [] {
        RotateYawPitchRollMatrix(1, 0.3f, -0.7f, 1.1f);
        ScaleMatrix(2, 2, 0.5f, 3);
        MultiplyMatrix(1, 1, 2);
        TranslateMatrix(2, 10, -20, 5);
        MultiplyMatrix(1, 1, 2);
      },
      [] {
        SetMatrix(1, {4, -2, 1, 0.5f, 3, 6, -4, 2, 2, 1, 8, -1, 1, 0.25f, 3, 5});
      },
  };
  for (const auto& make : sources) {
    make();
    // A zero return counts as no inverse here, and the checks below would then be meaningless.
    ASSERT_NE(InverseMatrix(2, 1), 0.0f);
    // Both products, inverse·source and source·inverse, must be the identity.
    MultiplyMatrix(3, 2, 1);
    MultiplyMatrix(4, 1, 2);
    for (int product : {3, 4}) {
      const std::array<float, 16> p = GetMatrix(product);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p[i * 4 + j], i == j ? 1.0 : 0.0, 1e-5);
    }
  }
}

TEST_F(Builders, RotationsKeepLengths) {
  MakeMatrix(1);
  for (int v : {2, 3, 4}) MakeVector3(v);
  // Length √(1 + 4 + 9) = √14. Vector 4 is the axis for BuildRotationAxisMatrix.
  SetVector3(2, 1, -2, 3);
  SetVector3(4, -3, 0.5f, 2);
  const std::function<void()> rotations[] = {
      [] { RotateXMatrix(1, 0.7f); }, [] { RotateYMatrix(1, -2.1f); },
      [] { RotateZMatrix(1, 5.0f); }, [] { RotateYawPitchRollMatrix(1, 0.3f, 1.2f, -2.0f); },
      [] { BuildRotationAxisMatrix(1, 4, 1.7f); }};
  for (const auto& rotate : rotations) {
    rotate();
    TransformVectorNormalCoordinates3(3, 2, 1);
    EXPECT_NEAR(GetLengthVector3(3), std::sqrt(14.0), 1e-5);
    // Every angle is non-zero, so the rotated vector must differ from the source; a builder that
    // left the identity would fail here.
    EXPECT_EQ(IsNotEqualVector3(3, 2), 1);
  }
}

TEST_F(Builders, LookAtPutsTheEyeAtTheOriginFacingTheTarget) {
  MakeMatrix(1);
  for (int v = 2; v <= 5; ++v) MakeVector3(v);
  SetVector3(2, 3, 4, -2);
  SetVector3(3, -1, 0.5f, 6);
  SetVector3(4, 0, 1, 0);
  // The target minus the eye is (−4, −3.5, 8), so this is its length.
  const double distance = std::sqrt(16 + 3.5 * 3.5 + 64);
  for (bool rh : {false, true}) {
    rh ? BuildLookAtRHMatrix(1, 2, 3, 4) : BuildLookAtLHMatrix(1, 2, 3, 4);
    TransformVectorCoordinates3(5, 2, 1);
    // The eye maps to the view origin, and the target maps onto the depth axis at its distance: +z
    // for left-handed, −z for right-handed.
    EXPECT_NEAR(GetLengthVector3(5), 0, 1e-5);
    TransformVectorCoordinates3(5, 3, 1);
    EXPECT_NEAR(GetXVector3(5), 0, 1e-5);
    EXPECT_NEAR(GetYVector3(5), 0, 1e-5);
    EXPECT_NEAR(GetZVector3(5), rh ? -distance : distance, 1e-4);
  }
}

TEST_F(Builders, TheLeftHandedPerspectivesSendNearToDepthZeroAndFarToOne) {
  MakeMatrix(1);
  for (int v : {2, 3}) MakeVector3(v);
  const std::function<void()> projections[] = {
      [] { BuildPerspectiveLHMatrix(1, 4, 3, 0.5f, 80); },
      [] { BuildPerspectiveFovLHMatrix(1, 1.0f, 1.5f, 0.5f, 80); }};
  for (const auto& build : projections) {
    build();
    // At depth 0.5 (the near plane) z must come out 0, and at depth 80 (the far plane) 1. The x
    // and y values are chosen arbitrarily and are not checked.
    SetVector3(2, 0.1f, -0.2f, 0.5f);
    TransformVectorCoordinates3(3, 2, 1);
    EXPECT_NEAR(GetZVector3(3), 0, 1e-6);
    SetVector3(2, 30, 12, 80);
    TransformVectorCoordinates3(3, 2, 1);
    EXPECT_NEAR(GetZVector3(3), 1, 1e-6);
  }
}

// Splines against the Bezier form of the same cubic: Hermite (p0, t0, p1, t1) has control points
// p0, p0 + t0/3, p1 − t1/3, p1; Catmull-Rom through b and c uses tangents (c − a)/2, (d − b)/2.
double Bezier(double p0, double p1, double p2, double p3, double s) {
  // de Casteljau: three rounds of linear interpolation at s give the cubic Bezier value, also for
  // s outside 0 to 1.
  const double a = p0 + (p1 - p0) * s, b = p1 + (p2 - p1) * s, c = p2 + (p3 - p2) * s;
  const double d = a + (b - a) * s, e = b + (c - b) * s;
  return d + (e - d) * s;
}

TEST_F(Builders, SplinesFollowTheirCubics) {
  const float a[] = {1, -2, 0.5f}, b[] = {4, 3, -1}, c[] = {-2, 5, 2}, d[] = {0, 1, 7};
  for (int v = 1; v <= 5; ++v) MakeVector3(v);
  SetVector3(1, a[0], a[1], a[2]);
  SetVector3(2, b[0], b[1], b[2]);
  SetVector3(3, c[0], c[1], c[2]);
  SetVector3(4, d[0], d[1], d[2]);
  // s = 1.5 lies past the segment, so the polynomials are also compared where they extrapolate.
  for (float s : {0.0f, 0.3f, 0.5f, 1.0f, 1.5f}) {
    HermiteVector3(5, 1, 2, 3, 4, s);
    const std::array<float, 3> hv = GetVector3(5);
    CatmullRomVector3(5, 1, 2, 3, 4, s);
    const std::array<float, 3> rv = GetVector3(5);
    for (int i = 0; i < 3; ++i) {
      // Hermite from a with tangent b to c with tangent d.
      EXPECT_NEAR(hv[i], Bezier(a[i], a[i] + b[i] / 3.0, c[i] - d[i] / 3.0, c[i], s), 1e-5);
      const double t0 = (c[i] - a[i]) / 2.0, t1 = (d[i] - b[i]) / 2.0;
      // Catmull-Rom runs from b to c, with tangents from a to c and from b to d.
      EXPECT_NEAR(rv[i], Bezier(b[i], b[i] + t0 / 3, c[i] - t1 / 3, c[i], s), 1e-5);
    }
  }
}

}  // namespace
