/*
 * Tests for a set of 3D maths commands, run through the Maths3dTest fixture, that work on objects
 * addressed by integer numbers, each holding a two-, three- or four-component vector or a 4×4
 * matrix. Each command reports failure by setting the fixture's error_ code and, for missing
 * objects or failed allocation, appending a text to messages_. The tests check the order in which
 * a missing or wrong-kind object is reported, and object numbering, deletion and allocation
 * failure. They also check results when the output is also an input, and IEEE behaviour on
 * division by zero and NaN. The last tests check matrix inversion, the camera-linked matrices, and
 * plain vector and matrix arithmetic.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "maths3d_fixture.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using Commands = Maths3dTest;

// Remaking number 5 as a matrix discards its vector. Using it as a vector then gives the
// wrong-kind code with no message, and the new matrix starts all zero, so it is not the identity.
TEST_F(Commands, AMatrixReplacesAVectorAndThenAnswersToNoVectorCommand) {
  MakeVector2(1);
  MakeVector2(2);
  MakeVector2(5);
  EXPECT_EQ(MakeMatrix(5), 1);
  AddVector2(5, 1, 2);
  EXPECT_EQ(error_, 7801);
  EXPECT_TRUE(messages_.empty());
  // error_ keeps the last code, so it is cleared to show that the following query sets none.
  error_ = 0;
  EXPECT_EQ(IsIdentityMatrix(5), 0);  // a zeroed matrix
  EXPECT_EQ(error_, 0);
}

// One row of the missing-object table: the command call, the code it must set and the single
// message it must add.
struct MissingCase {
  const char* what;
  std::function<float()> call;  // returns what the command returned (0 for commands)
  std::int32_t code;
  const char* message;
};

// Numbers 1 and 2 are two-component vectors, 3 and 4 three-component vectors, 10 and 11
// matrices; 9 holds nothing.
TEST_F(Commands, TheFirstMissingObjectInRoleOrderIsReportedAndQueriesReturnZero) {
  // Each call uses number 9, which holds nothing, in one role while all other arguments exist. In
  // the copy case 8 is missing as well, and the expected message names the source, not the
  // destination.
  const MissingCase cases[] = {
      {"result",
       [] {
         AddVector2(9, 1, 2);
         return 0.f;
       },
       7801, "AddVector2 - result vector does not exist"},
      {"operand",
       [] {
         SubtractVector2(1, 2, 9);
         return 0.f;
       },
       7801, "SubtractVector2 - vector b does not exist"},
      {"one matrix",
       [] {
         RotateXMatrix(9, 1);
         return 0.f;
       },
       7802, "RotateXMatrix - matrix does not exist"},
      {"set",
       [] {
         SetVector3(9, 1, 2, 3);
         return 0.f;
       },
       7801, "SetVector3 - matrix does not exist"},
      {"get matrix",
       [] {
         float sum = 0;
         // The sum of squares is zero only if all sixteen returned elements are zero.
         for (float e : GetMatrix(9)) sum += e * e;
         return sum;
       },
       7802, "GetMatrix - vector does not exist"},
      {"copy source first",
       [] {
         CopyVector2(9, 8);
         return 0.f;
       },
       7801, "CopyVector2 - source vector does not exist"},
      {"copy destination",
       [] {
         CopyMatrix(9, 10);
         return 0.f;
       },
       7802, "CopyMatrix - destination matrix does not exist"},
      {"project",
       [] {
         ProjectVector3(3, 4, 10, 9, 11);
         return 0.f;
       },
       7802, "ProjectVector3 - view matrix does not exist"},
      {"look-at",
       [] {
         BuildLookAtLHMatrix(10, 3, 9, 4);
         return 0.f;
       },
       7801, "BuildLookAtLHMatrix - at vector does not exist"},
      {"axis",
       [] {
         BuildRotationAxisMatrix(10, 9, 1);
         return 0.f;
       },
       7801, "BuildRotationAxisMatrix - rotation axis vector does not exist"},
      {"transform",
       [] {
         TransformVectorCoordinates3(3, 4, 9);
         return 0.f;
       },
       7802, "TransformVectorCoordinates3 - matrix does not exist"},
      {"spline",
       [] {
         CatmullRomVector3(3, 4, 3, 4, 9, 0.5f);
         return 0.f;
       },
       7801, "CatmullRomVector3 - vector d does not exist"},
      {"inverse", [] { return InverseMatrix(9, 10); }, 7802,
       "InverseMatrix - result matrix does not exist"},
      {"length", [] { return GetLengthVector4(9); }, 7801,
       "GetLengthVector4 - vector does not exist"},
      {"equality", [] { return static_cast<float>(IsNotEqualMatrix(10, 9)); }, 7802,
       "IsNotEqualMatrix - matrix b does not exist"},
      {"dot", [] { return DotProductVector3(9, 3); }, 7801,
       "DotProductVector3 - vector a does not exist"},
  };
  // Every case rebuilds the same objects, so one case's outcome cannot leak into the next.
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int v : {1, 2}) MakeVector2(v);
    for (int v : {3, 4}) MakeVector3(v);
    // Vector 3 holds (1,2,3) so a partial write by a failing command would show in the x check
    // below.
    SetVector3(3, 1, 2, 3);
    for (int m : {10, 11}) {
      MakeMatrix(m);
      SetIdentityMatrix(m);
    }
    // Clearing both here makes the checks below count only what the call itself reported.
    error_ = 0;
    messages_.clear();
    EXPECT_EQ(c.call(), 0.0f);
    EXPECT_EQ(error_, c.code);
    // ASSERT stops the case before messages_[0] is read when no message was added.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], c.message);
    EXPECT_EQ(GetXVector3(3), 1.0f);  // nothing was written
    EXPECT_EQ(IsIdentityMatrix(10), 1);
  }
}

TEST_F(Commands, AWrongKindAnywhereWinsOverAnEarlierMissingObject) {
  MakeVector2(1);
  MakeVector3(2);
  // Vector a's wrong kind is found even though the result, checked first among missing objects,
  // does not exist. It sets the code without a message.
  AddVector3(9, 1, 2);  // result missing, but vector a is two-component
  EXPECT_EQ(error_, 7801);
  EXPECT_TRUE(messages_.empty());
  MakeVector3(3);
  MakeMatrix(4);
  // Reading matrix number 4 as a three-component vector yields 0 in its first element.
  EXPECT_EQ(GetVector3(4)[0], 0.0f);
  TransformVectorCoordinates3(3, 2, 1);  // a vector where the matrix goes
  EXPECT_EQ(error_, 7801);
  EXPECT_TRUE(messages_.empty());
}

// After the module is rebuilt with a null core pointer, a missing object still adds its message
// but sets no code. Once PassCoreData supplies core_, the same call sets the code.
TEST_F(Commands, BeforeTheLibraryIsConnectedMissingObjectsAreShownWithoutACode) {
  table_.modules[kModuleMaths3d].Destructor();
  table_.modules[kModuleMaths3d].Constructor(nullptr);
  RotateXMatrix(9, 1);
  EXPECT_EQ(error_, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "RotateXMatrix - matrix does not exist");
  table_.modules[kModuleMaths3d].PassCoreData(&core_);
  RotateXMatrix(9, 1);
  EXPECT_EQ(error_, 7802);
}

TEST_F(Commands, AnyNumberIsAnObjectNumberAndMakingZeroesWhatItHeld) {
  // Zero, negative and extreme numbers all work as object numbers. Making an existing number again
  // returns 1 and leaves its components zero, so w goes from 4 back to 0.
  for (int n : {0, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(MakeVector4(n), 1);
    SetVector4(n, 1, 2, 3, 4);
    EXPECT_EQ(GetWVector4(n), 4.0f);
    EXPECT_EQ(MakeVector4(n), 1);
    EXPECT_EQ(GetWVector4(n), 0.0f);
  }
  EXPECT_EQ(error_, 0);
  EXPECT_TRUE(messages_.empty());
}

// DeleteVector2 removes a matrix too. Deleting it again, or deleting a number never made, still
// returns 1 without error, and number 7 is then missing for SetIdentityMatrix.
TEST_F(Commands, DeletingRemovesAnyKindAndANumberHoldingNothingIsNoError) {
  MakeMatrix(7);
  EXPECT_EQ(DeleteVector2(7), 1);
  EXPECT_EQ(DeleteMatrix(7), 1);
  EXPECT_EQ(DeleteVector4(INT_MIN), 1);
  EXPECT_EQ(error_, 0);
  EXPECT_TRUE(messages_.empty());
  SetIdentityMatrix(7);
  EXPECT_EQ(error_, 7802);
}

TEST_F(Commands, RunningOutOfMemoryReportsAndKeepsWhatTheNumberHeld) {
  MakeVector2(1);
  SetVector2(1, 5, 6);
  // With allocations failing, each Make returns 0, sets its code and adds its message. The vector
  // already under number 1 survives the failed MakeMatrix(1).
  maths3d::State().table.FailAllocations(true);
  EXPECT_EQ(MakeMatrix(1), 0);
  EXPECT_EQ(error_, 7802);
  EXPECT_EQ(MakeVector3(2), 0);
  EXPECT_EQ(error_, 7801);
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"Failed to create matrix", "Failed to create vector"}));
  // Allocation is switched back on before vector 1 is read.
  maths3d::State().table.FailAllocations(false);
  EXPECT_EQ(GetYVector2(1), 6.0f);
}

TEST_F(Commands, TheResultMayBeOneOfTheInputs) {
  MakeVector3(1);
  MakeVector3(2);
  SetVector3(1, 1, 2, 3);
  SetVector3(2, 0, 1, 0);
  // (1,2,3) × (0,1,0) = (2·0 − 3·1, 3·0 − 1·0, 1·1 − 2·0) = (−3,0,1). Writing into vector 1 must
  // not disturb the inputs still being read.
  CrossProductVector3(1, 1, 2);  // (1,2,3) x (0,1,0)
  const std::array<float, 3> c = GetVector3(1);
  EXPECT_EQ(c[0], -3.0f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 1.0f);

  // Elements are row-major, index row·4 + column. Squaring into itself: element 12 = row 3 ·
  // column 0 = 3·1 + 1·3 = 6, and element 13 = 3·2 = 6.
  SetMatrix(5, {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1});
  MultiplyMatrix(5, 5, 5);
  const std::array<float, 16> m = GetMatrix(5);
  EXPECT_EQ(m[1], 4.0f);  // row 0 · column 1 = 1·2 + 2·1
  EXPECT_EQ(m[12], 6.0f);
  EXPECT_EQ(m[13], 6.0f);
  // Transposing in place moves element 12 (6) to element 3.
  TransposeMatrix(5, 5);
  EXPECT_EQ(GetMatrix(5)[3], 6.0f);
}

TEST_F(Commands, DividingMultipliesByTheSinglePrecisionReciprocal) {
  MakeVector2(1);
  SetVector2(1, 5, -2);
  DivideVector2(1, 3);
  // 1/3 is rounded to single precision before multiplying, so 5 · (1/3) differs from 5/3 in the
  // last bit.
  EXPECT_EQ(GetXVector2(1), 5.0f * (1.0f / 3.0f));
  EXPECT_NE(GetXVector2(1), 5.0f / 3.0f);  // the rounded reciprocal shows
  SetVector2(1, 5, -2);
  // Dividing by 0 multiplies by an infinite reciprocal: 5 gives inf, −2 gives −inf, and in the
  // matrix 0 gives NaN.
  DivideVector2(1, 0);
  EXPECT_EQ(GetXVector2(1), kInf);
  EXPECT_EQ(GetYVector2(1), -kInf);
  SetMatrix(2, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  DivideMatrix(2, 0);
  EXPECT_TRUE(std::isnan(GetMatrix(2)[0]));  // 0 · inf
  EXPECT_EQ(GetMatrix(2)[1], kInf);
  EXPECT_EQ(error_, 0);
}

TEST_F(Commands, NaNAndInfinitiesPropagateAsIEEEArithmeticDoes) {
  for (int v : {1, 2, 3}) MakeVector3(v);
  // Vector 1 is (NaN,1,inf) and vector 2 is (2,NaN,1), so each component position tests a
  // different case.
  SetVector3(1, kNaN, 1, kInf);
  SetVector3(2, 2, kNaN, 1);
  EXPECT_TRUE(std::isnan(GetLengthVector3(1)));
  EXPECT_EQ(IsEqualVector3(1, 1), 0);  // NaN equals nothing, itself included
  EXPECT_EQ(IsNotEqualVector3(1, 1), 1);
  NormalizeVector3(3, 1);
  EXPECT_TRUE(std::isnan(GetXVector3(3)));
  // x: NaN > 2 fails, so 2 is taken. y: 1 against NaN fails, so NaN is taken. z: inf beats 1.
  MaximizeVector3(3, 1, 2);  // where a comparison fails, vector b's component is taken
  EXPECT_EQ(GetXVector3(3), 2.0f);
  EXPECT_TRUE(std::isnan(GetYVector3(3)));
  EXPECT_EQ(GetZVector3(3), kInf);

  // A zero last column makes w = 0 for any input, so (1,−1,0) becomes (inf,−inf,NaN) after the
  // divide by w.
  SetMatrix(4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});  // w becomes 0
  SetVector3(1, 1, -1, 0);
  TransformVectorCoordinates3(3, 1, 4);
  EXPECT_EQ(GetXVector3(3), kInf);
  EXPECT_EQ(GetYVector3(3), -kInf);
  EXPECT_TRUE(std::isnan(GetZVector3(3)));
  SetMatrix(5, {kNaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(IsEqualMatrix(5, 5), 0);
  // The returned determinant is NaN because one element is NaN.
  EXPECT_TRUE(std::isnan(InverseMatrix(4, 5)));
  EXPECT_EQ(error_, 0);
}

TEST_F(Commands, NormalisingTheZeroVectorGivesTheZeroVector) {
  // Vectors 1, 2 and 3 are made and never set, so they are zero. Normalising them must overwrite
  // the ones in 4, 5 and 6 with zeros rather than NaN.
  for (int v : {1, 4}) MakeVector2(v);
  for (int v : {2, 5}) MakeVector3(v);
  for (int v : {3, 6}) MakeVector4(v);
  SetVector2(4, 1, 1);
  SetVector3(5, 1, 1, 1);
  SetVector4(6, 1, 1, 1, 1);
  NormalizeVector2(4, 1);
  NormalizeVector3(5, 2);
  NormalizeVector4(6, 3);
  EXPECT_EQ(GetLengthSquaredVector2(4), 0.0f);
  EXPECT_EQ(GetLengthSquaredVector3(5), 0.0f);
  EXPECT_EQ(GetLengthSquaredVector4(6), 0.0f);
  EXPECT_FALSE(std::isnan(GetXVector4(6)));
  // (0,3,4) has length 5, giving (0,0.6,0.8). The tolerant comparison allows for rounding in the
  // divide.
  SetVector3(2, 0, 3, 4);
  NormalizeVector3(5, 2);
  EXPECT_FLOAT_EQ(GetYVector3(5), 0.6f);
  EXPECT_FLOAT_EQ(GetZVector3(5), 0.8f);
}

TEST_F(Commands, ASingularSourceLeavesTheInverseResultAsItWasAndGivesDeterminantZero) {
  SetMatrix(1, {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});  // row 1 = 2 · row 0
  SetMatrix(2, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  // A zero determinant is returned and matrix 2 keeps its sevens.
  EXPECT_EQ(InverseMatrix(2, 1), 0.0f);
  EXPECT_EQ(GetMatrix(2)[6], 7.0f);
  // Scale 2,3,4 with translation (5,6,7) has determinant 24. The inverse has 1/2 in element 0 and
  // −5/2 in element 12.
  SetMatrix(3, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});
  EXPECT_EQ(InverseMatrix(2, 3), 24.0f);
  EXPECT_EQ(GetMatrix(2)[0], 0.5f);
  EXPECT_EQ(GetMatrix(2)[12], -2.5f);
  EXPECT_EQ(error_, 0);
}

TEST_F(Commands, WorldIsTheIdentityAndViewAndProjectionFollowTheCameraLink) {
  SetMatrix(1, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
  // With no camera functions set, the view and projection requests leave the matrix as it was,
  // while the world request always gives the identity.
  GetViewMatrix(1);
  GetProjectionMatrix(1);
  EXPECT_EQ(GetMatrix(1)[11], 2.0f);  // no camera library: unchanged
  GetWorldMatrix(1);
  EXPECT_EQ(IsIdentityMatrix(1), 1);

  // Static storage keeps the arrays alive after the lambdas return their addresses.
  static const float view[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  static const float projection[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
  // Capture-less lambdas are assigned to the camera table, and the next requests copy these arrays
  // element by element.
  table_.camera.ViewMatrix = [] { return view; };
  table_.camera.ProjectionMatrix = [] { return projection; };
  GetViewMatrix(1);
  EXPECT_EQ(GetMatrix(1)[13], 5.0f);
  EXPECT_EQ(GetMatrix(1)[1], 1.0f);
  GetProjectionMatrix(1);
  EXPECT_EQ(GetMatrix(1)[14], -1.0f);
  GetWorldMatrix(1);
  EXPECT_EQ(IsIdentityMatrix(1), 1);
  EXPECT_EQ(error_, 0);
}

TEST_F(Commands, VectorArithmeticOnEachSize) {
  for (int v : {1, 2, 3}) MakeVector2(v);
  SetVector2(1, 3, 4);
  SetVector2(2, -1, 2);
  EXPECT_EQ(GetCCWVector2(1, 2), 10.0f);  // 3·2 − 4·(−1)
  // (3,4) · (−1,2) = −3 + 8 = 5, and |(3,4)| = 5.
  EXPECT_EQ(DotProductVector2(1, 2), 5.0f);
  EXPECT_EQ(GetLengthVector2(1), 5.0f);
  SubtractVector2(3, 1, 2);
  EXPECT_EQ(GetXVector2(3), 4.0f);
  // The component-wise minimum of (3,4) and (−1,2) is (−1,2).
  MinimizeVector2(3, 1, 2);
  EXPECT_EQ(GetVector2(3)[0], -1.0f);
  EXPECT_EQ(GetVector2(3)[1], 2.0f);
  CopyVector2(3, 1);
  EXPECT_EQ(IsEqualVector2(3, 1), 1);

  for (int v : {4, 5, 6, 7}) MakeVector4(v);
  SetVector4(4, 1, 2, 3, 4);
  SetVector4(5, 5, 6, 7, 8);
  SetVector4(6, 9, 10, 11, 12);
  // The w component is 4 + 0.25 · (8 − 4) = 5.
  LinearInterpolationVector4(7, 4, 5, 0.25f);
  EXPECT_EQ(GetWVector4(7), 5.0f);
  GetBaryCentricCoordinatesVector4(7, 4, 5, 6, 0.5f, 0.25f);  // a + f(b−a) + g(c−a)
  EXPECT_EQ(GetXVector4(7), 1 + 0.5f * 4 + 0.25f * 8);
  // −2 · (1,2,3,4), halved, is (−1,−2,−3,−4), and adding vector 4 brings it to zero.
  ScaleVector4(7, 4, -2);
  MultiplyVector4(7, 0.5f);
  AddVector4(7, 7, 4);
  EXPECT_EQ(GetLengthSquaredVector4(7), 0.0f);

  SetMatrix(8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  TransformVectorCoordinates4(7, 4, 8);  // (1,2,3,4) · rows
  EXPECT_EQ(GetVector4(7)[0], 1 + 2 * 5 + 3 * 9 + 4 * 13.0f);
  EXPECT_EQ(GetVector4(7)[3], 4 + 2 * 8 + 3 * 12 + 4 * 16.0f);

  for (int v : {10, 11}) MakeVector3(v);
  SetVector3(10, 1, 1, 1);
  SetMatrix(12, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1});
  // The translation row is ignored, so (1,1,1) only scales to (2,2,2).
  TransformVectorNormalCoordinates3(11, 10, 12);
  EXPECT_EQ(GetVector3(11)[2], 2.0f);  // no translation for directions
  SetMatrix(12, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 2});
  TransformVectorCoordinates3(11, 10, 12);
  // Element 15 = 2 makes w = 2 while the translation is added.
  EXPECT_EQ(GetVector3(11)[1], 11.0f);  // (2 + 20) / w 2
  MakeVector2(13);
  // With the same matrix, y = (4·2 + 20) / 2 = 14.
  TransformVectorCoordinates2(13, 1, 12);  // (3, 4, 0, 1)
  EXPECT_EQ(GetYVector2(13), 14.0f);
  EXPECT_EQ(error_, 0);
}

TEST_F(Commands, MatrixElementArithmeticAndComparisons) {
  SetMatrix(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  MakeMatrix(2);
  MakeMatrix(3);
  SetIdentityMatrix(2);
  // Adding the identity gives element 5 = 6 + 1 and element 6 = 7 + 0, and subtracting matrix 1
  // again leaves exactly the identity.
  AddMatrix(3, 1, 2);
  EXPECT_EQ(GetMatrix(3)[5], 7.0f);
  EXPECT_EQ(GetMatrix(3)[6], 7.0f);
  SubtractMatrix(3, 3, 1);
  EXPECT_EQ(IsEqualMatrix(3, 2), 1);
  EXPECT_EQ(IsNotEqualMatrix(3, 2), 0);
  MultiplyMatrix(3, 4.0f);
  EXPECT_EQ(GetMatrix(3)[10], 4.0f);
  EXPECT_EQ(IsIdentityMatrix(3), 0);
  // 4 · (1/4) is exact, so dividing restores the identity bit for bit.
  DivideMatrix(3, 4.0f);
  EXPECT_EQ(IsIdentityMatrix(3), 1);
  CopyMatrix(3, 1);
  EXPECT_EQ(IsNotEqualMatrix(3, 1), 0);
  EXPECT_EQ(error_, 0);
}

}  // namespace
