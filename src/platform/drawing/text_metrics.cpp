/*
 * Measures text for layout from constant font data, without drawing it. TextWidth decodes UTF-8,
 * adds up the advances that AdvanceUnits finds, and scales from font units to metres once at the
 * end; LineHeight uses the same scale, and LineCount parts lines at the same character. No state
 * is kept between calls.
 */
#include "platform/drawing/text_metrics.h"

#include <algorithm>
#include <cstdint>

namespace hs {

namespace {

// DejaVu Sans, as `node tools/font_advances.mjs` reads it from the font: units per em, the
// ascender and the descender, and the advance of every character the panels write.
constexpr float kUnitsPerEm = 2048;
constexpr float kAscender = 1901;
constexpr float kDescender = -483;
struct Advance {
  uint32_t codePoint;
  uint16_t units;
};
// The first 95 entries must stay in order and without gaps from 0x20 to 0x7e, because AdvanceUnits
// indexes them directly. Entries after them are searched one by one and may stand in any order.
constexpr Advance kAdvances[] = {
    {0x20, 651}, {0x21, 821}, {0x22, 942}, {0x23, 1716}, {0x24, 1303}, {0x25, 1946},
    {0x26, 1597}, {0x27, 563}, {0x28, 799}, {0x29, 799}, {0x2a, 1024}, {0x2b, 1716},
    {0x2c, 651}, {0x2d, 739}, {0x2e, 651}, {0x2f, 690}, {0x30, 1303}, {0x31, 1303},
    {0x32, 1303}, {0x33, 1303}, {0x34, 1303}, {0x35, 1303}, {0x36, 1303}, {0x37, 1303},
    {0x38, 1303}, {0x39, 1303}, {0x3a, 690}, {0x3b, 690}, {0x3c, 1716}, {0x3d, 1716},
    {0x3e, 1716}, {0x3f, 1087}, {0x40, 2048}, {0x41, 1401}, {0x42, 1405}, {0x43, 1430},
    {0x44, 1577}, {0x45, 1294}, {0x46, 1178}, {0x47, 1587}, {0x48, 1540}, {0x49, 604},
    {0x4a, 604}, {0x4b, 1343}, {0x4c, 1141}, {0x4d, 1767}, {0x4e, 1532}, {0x4f, 1612},
    {0x50, 1235}, {0x51, 1612}, {0x52, 1423}, {0x53, 1300}, {0x54, 1251}, {0x55, 1499},
    {0x56, 1401}, {0x57, 2025}, {0x58, 1403}, {0x59, 1251}, {0x5a, 1403}, {0x5b, 799},
    {0x5c, 690}, {0x5d, 799}, {0x5e, 1716}, {0x5f, 1024}, {0x60, 1024}, {0x61, 1255},
    {0x62, 1300}, {0x63, 1126}, {0x64, 1300}, {0x65, 1260}, {0x66, 721}, {0x67, 1300},
    {0x68, 1298}, {0x69, 569}, {0x6a, 569}, {0x6b, 1186}, {0x6c, 569}, {0x6d, 1995},
    {0x6e, 1298}, {0x6f, 1253}, {0x70, 1300}, {0x71, 1300}, {0x72, 842}, {0x73, 1067},
    {0x74, 803}, {0x75, 1298}, {0x76, 1212}, {0x77, 1675}, {0x78, 1212}, {0x79, 1212},
    {0x7a, 1075}, {0x7b, 1303}, {0x7c, 690}, {0x7d, 1303}, {0x7e, 1716}, {0xb0, 1024},
    {0xb2, 821}, {0xb7, 651}, {0x2013, 1024}, {0x2026, 2048}, {0x2032, 465}, {0x2033, 765},
    {0xb5, 1303},
};

float AdvanceUnits(uint32_t cp) {
  // 'A' is 0x41, so it reads entry 0x21 (33), which holds 1401 units.
  if (cp >= 0x20 && cp < 0x7f) return kAdvances[cp - 0x20].units;
  for (const Advance& a : kAdvances)
    if (a.codePoint == cp) return a.units;
  // Control characters such as a tab also end up here and count as a full em.
  return kUnitsPerEm;
}

}  // namespace

float TextWidth(std::string_view text, float fontSize) {
  float widest = 0, units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      widest = std::max(widest, units);
      units = 0;
      ++i;
      continue;
    }
    // A UTF-8 sequence: its length from the first byte, its bits from every byte.
    const int n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    // The mask strips the length marker from the first byte, and each later byte adds six bits.
    // For 0xC2 0xB0, n is 2, the first byte leaves 2, and (2 << 6) | 0x30 gives 0xB0, which is
    // 1024 units wide.
    uint32_t cp = n == 1 ? c : c & (0x7f >> n);
    // The size check stops a sequence cut off at the end of the text from reading past it; it is
    // decoded from the bytes present.
    for (int k = 1; k < n && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    units += AdvanceUnits(cp);
    i += n;
  }
  // The last line has no '\n' to close it, so it is compared here. "AB" at size 0.1 gives 2806 /
  // 2048 * 0.1, about 0.137.
  return std::max(widest, units) / kUnitsPerEm * fontSize;
}

// The descender is negative, so subtracting it adds its depth: 2384 / 2048, about 1.164 em.
float LineHeight(float fontSize) { return (kAscender - kDescender) / kUnitsPerEm * fontSize; }

int LineCount(std::string_view text) {
  // Empty text counts as one line, and "a\n" as two.
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace hs
