// The passthrough layer: the camera view of the room, with coloured edges and a colour map.
//
// With the colour-map editor in controls mode, the layer turns four controls into a map of 256
// colours, one for each camera brightness b = i / 255, by this formula (ours):
//   1. contrast c (−1 to 1, 0 keeps the image): y = (b − 0.5) · (1 + c) + 0.5;
//   2. brightness l (−1 to 1, 0 keeps it): y = y + l; then y is clamped to 0..1;
//   3. posterize p (0 to 1): 0 keeps the tones continuous; above 0 they are cut into
//      n = 2 + floor(30 · (1 − p)²) bands: y = min(floor(y · n), n − 1) / (n − 1);
//   4. the gradient colours the result: colour = gradient(y), its alpha included; without a
//      gradient, the neutral grey ramp (y, y, y, 1).
// With the editor in no mode the map is the plain grey ramp (b, b, b, 1). Hosts draw the camera
// view through the map (an emulated headset can; a real headset's page keeps the values).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/maths/curves.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

enum class ColorMapEditorType : int32_t { None = 0, Controls = 1 };

class PassthroughLayer : public Component {
  HS_COMPONENT(PassthroughLayer)
 public:
  PassthroughLayer();

  bool edgeRenderingEnabled() const { return edgeRendering_; }
  void SetEdgeRenderingEnabled(bool b);
  Color edgeColor() const { return edgeColor_; }
  void SetEdgeColor(Color c);
  ColorMapEditorType colorMapEditorType() const { return editor_; }
  void SetColorMapEditorType(ColorMapEditorType t);
  // The colour-map controls; a null gradient means the neutral grey ramp.
  void SetColorMapControls(float contrast, float brightness, float posterize,
                           const Gradient* gradient);
  float contrast() const { return contrast_; }
  float brightness() const { return brightness_; }
  float posterize() const { return posterize_; }
  const std::optional<Gradient>& gradient() const { return gradient_; }

  // The map the view is drawn through now.
  const std::array<Color, 256>& colorMap() const { return map_; }
  // The map as a renderer takes it: 256 entries of eight upper-case hexadecimal digits each
  // (red, green, blue, alpha, each component × 255 rounded), one texture row.
  std::string ColorMapHex() const;
  // The formula above, for a layer in controls mode.
  static std::array<Color, 256> ControlsMap(float contrast, float brightness, float posterize,
                                            const Gradient* gradient);

 private:
  void Rebuild();
  const char* editorName() const;
  bool edgeRendering_ = false;
  Color edgeColor_{1, 1, 1, 1};
  ColorMapEditorType editor_ = ColorMapEditorType::None;
  float contrast_ = 0, brightness_ = 0, posterize_ = 0;
  std::optional<Gradient> gradient_;
  std::array<Color, 256> map_;
};

}  // namespace hs
