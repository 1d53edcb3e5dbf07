// The checks every command runs before it computes: first the kind of each number it names,
// then the existence of each object in the order of its roles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/maths3d/maths3d_module.h"

namespace maths3d {

struct Role {
  std::int32_t number;
  Kind kind;
  const char* name;  // "result vector", "matrix a", ...
};

// A number of another kind: 7801 and no message.
void ReportWrongKind();
// "<command> - <role> does not exist", after 7801 or 7802 once the library is connected.
void ReportMissing(const char* command, const Role& role);

// Fills values with the objects' floats, in role order; false (reported) when a check fails.
template <std::size_t N>
inline bool Resolve(const char* command, const Role (&roles)[N], float* (&values)[N]) {
  const ObjectTable& table = State().table;
  for (std::size_t i = 0; i < N; ++i) {
    const Object object = table.Find(roles[i].number);
    if (object.kind != roles[i].kind && object.kind != Kind::None) {
      ReportWrongKind();
      return false;
    }
    values[i] = object.values;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!values[i]) {
      ReportMissing(command, roles[i]);
      return false;
    }
  }
  return true;
}

template <std::size_t N>
inline Vec<N> LoadVector(const float* p) {
  Vec<N> v;
  std::memcpy(v.data(), p, sizeof v);
  return v;
}

template <std::size_t N>
inline void StoreVector(float* p, const Vec<N>& v) {
  std::memcpy(p, v.data(), sizeof v);
}

inline Matrix LoadMatrix(const float* p) {
  Matrix m;
  std::memcpy(m.m, p, sizeof m.m);
  return m;
}

inline void StoreMatrix(float* p, const Matrix& m) { std::memcpy(p, m.m, sizeof m.m); }

}  // namespace maths3d
