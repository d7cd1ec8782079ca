// How wide a text is drawn: the advance widths of the font the hosts draw every label in
// (DejaVu Sans, which the page serves), so that the app can lay out and fit its panel texts
// without a renderer. Kerning is left out; it narrows a line by a few hundredths of an em.
#pragma once

#include <string_view>

namespace hs {

// The width of UTF-8 `text` at `fontSize` (metres per em): its widest line, lines parted by
// '\n'. A character the table lacks counts as one em, wider than any it has.
float TextWidth(std::string_view text, float fontSize);
// The height of a line at `fontSize`: the font's ascender to its descender.
float LineHeight(float fontSize);
// How many lines `text` has ('\n' parts them).
int LineCount(std::string_view text);

}  // namespace hs
