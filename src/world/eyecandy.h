#pragma once
// Map decorations: one optional sprite per hex from the skin's decoration sheet, one cell per
// weather, drawn at a depth among the hex's own layers; it hides the hex layer of that depth.

namespace vh {

struct sEyeCandyCell {
  int x = 0, y = 0;  // top-left pixel in the decoration sheet
};

struct sEyeCandy {
  sEyeCandyCell cells[3];  // Good, Snow, Mud; each 166 x 166
  float depth = -1.0f;     // a decoration exists when above 0.5
  int layer = 100;         // its depth value; 100 none
  bool exists() const { return depth > 0.5f; }
};

constexpr int kDecorationCell = 166;

}  // namespace vh
