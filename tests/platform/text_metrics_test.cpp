// The app's text metrics and a label's fit width: widths as the served font draws them, and a
// text wider than its label's fit width drawn smaller, exactly to that width, and back at its
// own size once it fits again.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/drawing/text_metrics.h"
#include "platform/drawing/visuals.h"

namespace hs {
namespace {

TEST(TextMetricsTest, WidthsAreTheFontsAdvances) {
  struct Case {
    const char* text;
    float units;  // DejaVu Sans, 2048 to the em
  } cases[] = {
      {"", 0},
      {"M", 1767},
      {"Style 1", 1300 + 803 + 1212 + 569 + 1260 + 651 + 1303},
      {"45\xC2\xB0", 1303 + 1303 + 1024},    // a two-byte character
      {"ab\ncdef", 1126 + 1300 + 1260 + 721},  // the widest line
      {"\xE2\x86\x92", 2048},                // a character the table lacks: one em
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(TextWidth(c.text, 0.01f), c.units / 2048 * 0.01f) << c.text;
  EXPECT_FLOAT_EQ(LineHeight(0.01f), (1901.0f + 483) / 2048 * 0.01f);
  EXPECT_EQ(LineCount("a\nb\nc"), 3);
}

TEST(TextMetricsTest, ALabelFitsItsWidth) {
  Engine e;
  auto* label = e.CreateObject("Label")->AddComponent<TextLabel>();
  label->SetFontSize(0.011f);
  label->SetText("Right-handed");
  const float wide = TextWidth("Right-handed", 0.011f);
  EXPECT_FLOAT_EQ(label->fontSize(), 0.011f) << "no fit width: drawn at its own size";
  label->SetFitWidth(0.5f * wide);
  EXPECT_FLOAT_EQ(label->fontSize(), 0.0055f);
  EXPECT_NEAR(TextWidth(label->text(), label->fontSize()), 0.5f * wide, 1e-6f);
  label->SetText("Left");  // fits: its own size again
  EXPECT_FLOAT_EQ(label->fontSize(), 0.011f);
  label->SetFontSize(0.1f);  // a larger size set later is fitted too
  EXPECT_NEAR(TextWidth("Left", label->fontSize()), 0.5f * wide, 1e-6f);
}

}  // namespace
}  // namespace hs
