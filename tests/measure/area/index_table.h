// The rows of the triangulator tables: a named 2-D input and the triangle indices it gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/maths/math.h"

namespace hs {

struct IndexCase {
  std::string name;
  std::vector<Vec2> points;
  std::vector<int32_t> expected;
};

// A failing row prints as its name, not as the bytes of the record.
inline void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// Names each instantiated row after its case.
inline std::string IndexCaseName(const ::testing::TestParamInfo<IndexCase>& info) {
  return info.param.name;
}

}  // namespace hs
