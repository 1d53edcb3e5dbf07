// Vectors and matrices: numbered 2-, 3- and 4-component vectors and 4x4 matrices sharing one
// number space (any int). Single precision, row-major matrices, row vectors on the left, angles
// in radians. A number of the wrong kind: 7801; a missing vector: 7801, a missing matrix: 7802,
// each with "<Command> - <role> does not exist". Queries then return 0.
#pragma once

struct Float2 {
  float x, y;
};
struct Float3 {
  float x, y, z;
};
struct Float4 {
  float x, y, z, w;
};
struct Float4x4 {
  float m[4][4];  // [row][column]
};

// Making and deleting: any number, whatever it held; 1, or 0 when memory runs out (7801/7802).
int MakeVector2(int v);
int MakeVector3(int v);
int MakeVector4(int v);
int MakeMatrix(int m);
int DeleteVector2(int v);
int DeleteVector3(int v);
int DeleteVector4(int v);
int DeleteMatrix(int m);

// Vectors.
void SetVector2(int v, float x, float y);
void SetVector3(int v, float x, float y, float z);
void SetVector4(int v, float x, float y, float z, float w);
void CopyVector2(int destination, int source);
void CopyVector3(int destination, int source);
void CopyVector4(int destination, int source);
void AddVector2(int result, int a, int b);
void AddVector3(int result, int a, int b);
void AddVector4(int result, int a, int b);
void SubtractVector2(int result, int a, int b);
void SubtractVector3(int result, int a, int b);
void SubtractVector4(int result, int a, int b);
void MultiplyVector2(int v, float s);
void MultiplyVector3(int v, float s);
void MultiplyVector4(int v, float s);
void DivideVector2(int v, float s);  // times 1/s as a float: by 0 gives infinities
void DivideVector3(int v, float s);
void DivideVector4(int v, float s);
int IsEqualVector2(int a, int b);  // every component exactly equal
int IsEqualVector3(int a, int b);
int IsEqualVector4(int a, int b);
int IsNotEqualVector2(int a, int b);
int IsNotEqualVector3(int a, int b);
int IsNotEqualVector4(int a, int b);
float GetXVector2(int v);
float GetXVector3(int v);
float GetXVector4(int v);
float GetYVector2(int v);
float GetYVector3(int v);
float GetYVector4(int v);
float GetZVector3(int v);
float GetZVector4(int v);
float GetWVector4(int v);
void GetBaryCentricCoordinatesVector2(int result, int a, int b, int c, float f, float g);
void GetBaryCentricCoordinatesVector3(int result, int a, int b, int c, float f, float g);
void GetBaryCentricCoordinatesVector4(int result, int a, int b, int c, float f, float g);
void CatmullRomVector2(int result, int a, int b, int c, int d, float s);  // b at 0, c at 1
void CatmullRomVector3(int result, int a, int b, int c, int d, float s);
void CatmullRomVector4(int result, int a, int b, int c, int d, float s);
void HermiteVector2(int result, int a, int b, int c, int d, float s);  // a + tangent b to c + d
void HermiteVector3(int result, int a, int b, int c, int d, float s);
void HermiteVector4(int result, int a, int b, int c, int d, float s);
float GetCCWVector2(int a, int b);  // a.x·b.y − a.y·b.x
float DotProductVector2(int a, int b);
float DotProductVector3(int a, int b);
void CrossProductVector3(int result, int a, int b);
float GetLengthVector2(int v);
float GetLengthVector3(int v);
float GetLengthVector4(int v);
float GetLengthSquaredVector2(int v);
float GetLengthSquaredVector3(int v);
float GetLengthSquaredVector4(int v);
void LinearInterpolationVector2(int result, int a, int b, float s);
void LinearInterpolationVector3(int result, int a, int b, float s);
void LinearInterpolationVector4(int result, int a, int b, float s);
void MaximizeVector2(int result, int a, int b);
void MaximizeVector3(int result, int a, int b);
void MaximizeVector4(int result, int a, int b);
void MinimizeVector2(int result, int a, int b);
void MinimizeVector3(int result, int a, int b);
void MinimizeVector4(int result, int a, int b);
void NormalizeVector2(int result, int source);  // the zero vector stays zero
void NormalizeVector3(int result, int source);
void NormalizeVector4(int result, int source);
void ScaleVector2(int result, int source, float s);
void ScaleVector3(int result, int source, float s);
void ScaleVector4(int result, int source, float s);
void TransformVectorCoordinates2(int result, int source, int matrix);  // (x, y, 0, 1)·m / w
void TransformVectorCoordinates3(int result, int source, int matrix);  // (x, y, z, 1)·m / w
void TransformVectorNormalCoordinates3(int result, int source, int matrix);  // (x, y, z, 0)·m
void TransformVectorCoordinates4(int result, int source, int matrix);  // (x, y, z, w)·m
// Into the display device's viewport: x, y in pixels, z in its depth range.
void ProjectVector3(int result, int source, int projection, int view, int world);
Float2 GetVector2(int v);  // all 0 on failure
Float3 GetVector3(int v);
Float4 GetVector4(int v);

// Matrices.
void CopyMatrix(int destination, int source);
void AddMatrix(int result, int a, int b);
void SubtractMatrix(int result, int a, int b);
void MultiplyMatrix(int result, int a, int b);  // a · b
void MultiplyMatrix(int m, float s);
void DivideMatrix(int m, float s);  // times 1/s as a float
int IsEqualMatrix(int a, int b);
int IsNotEqualMatrix(int a, int b);
void SetIdentityMatrix(int m);
int IsIdentityMatrix(int m);
// The determinant; when it is 0 the result matrix is left as it was.
float InverseMatrix(int result, int source);
void TransposeMatrix(int result, int source);
void BuildLookAtLHMatrix(int result, int eye, int at, int up);  // three-component vectors
void BuildLookAtRHMatrix(int result, int eye, int at, int up);
void BuildOrthoLHMatrix(int m, float width, float height, float zNear, float zFar);
void BuildOrthoRHMatrix(int m, float width, float height, float zNear, float zFar);
void BuildPerspectiveLHMatrix(int m, float width, float height, float zNear, float zFar);
void BuildPerspectiveRHMatrix(int m, float width, float height, float zNear, float zFar);
void BuildPerspectiveFovLHMatrix(int m, float fieldOfView, float aspect, float zNear, float zFar);
void BuildPerspectiveFovRHMatrix(int m, float fieldOfView, float aspect, float zNear, float zFar);
void BuildReflectionMatrix(int m, float a, float b, float c, float d);  // plane ax+by+cz+d=0
void BuildRotationAxisMatrix(int result, int axis, float angle);
void RotateXMatrix(int m, float angle);
void RotateYMatrix(int m, float angle);
void RotateZMatrix(int m, float angle);
void RotateYawPitchRollMatrix(int m, float yaw, float pitch, float roll);
void ScaleMatrix(int m, float x, float y, float z);
void TranslateMatrix(int m, float x, float y, float z);
void GetWorldMatrix(int m);       // the identity
void GetViewMatrix(int m);        // the camera's; unchanged without a camera library
void GetProjectionMatrix(int m);  // the camera's; unchanged without a camera library
Float4x4 GetMatrix(int m);        // all 0 on failure
