/*
 * Turns the editor mode and the stored controls into the 256-entry table that the camera view is
 * drawn through. A setter that affects the table stores its input and calls Rebuild, which
 * computes the whole table afresh and then calls Touch. The edge settings go through SetShown
 * instead and leave the table alone.
 */
#include "platform/services/passthrough_layer.h"

#include <cmath>

#include "platform/maths/format.h"

namespace hs {

namespace {

std::array<Color, 256> GreyRamp() {
  std::array<Color, 256> map;
  for (int i = 0; i < 256; ++i) {
    const float b = static_cast<float>(i) / 255.0f;
    map[static_cast<size_t>(i)] = {b, b, b, 1};
  }
  return map;
}

float Clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

}  // namespace

HS_DEFINE_COMPONENT(PassthroughLayer)
void PassthroughLayer::Declare(ClassBuilder<PassthroughLayer>& c) {
  c.Shows("passthrough")
      .HS_FIELD(edgeRenderingEnabled)
      .HS_FIELD(edgeColor)
      .Field("colorMapEditorType", &Self::editorName)
      .HS_FIELD(contrast)
      .HS_FIELD(brightness)
      .HS_FIELD(posterize)
      .Field("colorMap", &Self::ColorMapHex);
}

PassthroughLayer::PassthroughLayer() : map_(GreyRamp()) {}

std::string PassthroughLayer::ColorMapHex() const {
  std::string out;
  out.reserve(256 * 8);
  for (const Color& c : map_) AppendColorHex(c.r, c.g, c.b, c.a, out);
  return out;
}

const char* PassthroughLayer::editorName() const {
  return editor_ == ColorMapEditorType::Controls ? "controls" : "none";
}

void PassthroughLayer::SetEdgeRenderingEnabled(bool b) { SetShown(edgeRendering_, b); }
void PassthroughLayer::SetEdgeColor(Color c) { SetShown(edgeColor_, c); }

// Controls given while the mode is None are stored but do not show; switching to Controls builds
// the table from them.
void PassthroughLayer::SetColorMapEditorType(ColorMapEditorType t) {
  if (t == editor_) return;
  editor_ = t;
  Rebuild();
}

void PassthroughLayer::SetColorMapControls(float contrast, float brightness, float posterize,
                                           const Gradient* gradient) {
  contrast_ = contrast;
  brightness_ = brightness;
  posterize_ = posterize;
  // The gradient is copied, so the caller's object need not outlive the call, and a null pointer
  // drops an earlier one.
  if (gradient) {
    gradient_ = *gradient;
  } else {
    gradient_.reset();
  }
  Rebuild();
}

void PassthroughLayer::Rebuild() {
  map_ = editor_ == ColorMapEditorType::Controls
             ? ControlsMap(contrast_, brightness_, posterize_, gradient_ ? &*gradient_ : nullptr)
             : GreyRamp();
  Touch();
}

std::array<Color, 256> PassthroughLayer::ControlsMap(float contrast, float brightness,
                                                     float posterize, const Gradient* gradient) {
  std::array<Color, 256> map;
  // NaN would pass through Clamp01, since both of its comparisons fail, and then reach the cast to
  // int.
  const float p = Clamp01(std::isnan(posterize) ? 0 : posterize);
  // For p = 0.5 this is 2 + floor(7.5) = 9 bands. Even p = 1 leaves 2, so the division by bands -
  // 1 below has no zero divisor.
  const int bands = p > 0 ? 2 + static_cast<int>(std::floor(30.0f * (1 - p) * (1 - p))) : 0;
  for (int i = 0; i < 256; ++i) {
    const float b = static_cast<float>(i) / 255.0f;
    float y = (b - 0.5f) * (1 + contrast) + 0.5f;
    y = Clamp01(y + brightness);
    // A NaN contrast or brightness leaves the camera tone as it was.
    if (std::isnan(y)) y = b;
    if (bands > 0) {
      const float band = std::floor(y * static_cast<float>(bands));
      // y = 1 would land in band n, one past the last, hence the fmin.
      y = std::fmin(band, static_cast<float>(bands - 1)) / static_cast<float>(bands - 1);
    }
    map[static_cast<size_t>(i)] = gradient ? gradient->Evaluate(y) : Color{y, y, y, 1};
  }
  return map;
}

}  // namespace hs
