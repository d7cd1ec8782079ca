// The store's text reads back, through its own reader, to the bits it was written from: floats
// are written as their shortest decimal through a double, never checked by reading them.
#include "common/store_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>

namespace hs {
namespace {

TEST(StoreTextTest, FloatsReadBackBitForBit) {
  std::map<std::string, PrefValue> values;
  auto add = [&values](uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    if (std::isfinite(f)) values["f" + std::to_string(bits)] = f;
  };
  // The two floats whose shortest decimals read as each other through a double, every power of
  // two and its neighbours, and random bit patterns.
  add(0x15ae43fd);
  add(0x15ae43fe);
  for (uint32_t e = 0; e < 256; ++e)
    for (uint32_t m : {0u, 1u, 0x7FFFFFu})
      for (uint32_t sign : {0u, 0x80000000u}) add(sign | (e << 23) | m);
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) add(static_cast<uint32_t>(rng()));
  std::vector<std::string> leftOut;
  const std::string text = StoreText(values, &leftOut);
  EXPECT_TRUE(leftOut.empty());
  std::map<std::string, PrefValue> back;
  std::string fault;
  ASSERT_TRUE(ParseStoreText(text, &back, &fault)) << fault;
  ASSERT_EQ(back.size(), values.size());
  int faults = 0;
  for (const auto& [key, value] : values) {
    const uint32_t written = std::bit_cast<uint32_t>(std::get<float>(value));
    const uint32_t read = std::bit_cast<uint32_t>(std::get<float>(back.at(key)));
    if (written != read && ++faults < 10) ADD_FAILURE() << std::hex << written << " read as " << read;
  }
  EXPECT_NE(text.find("\"value\": 7.0385307e-26\n"), std::string::npos);
}

}  // namespace
}  // namespace hs
