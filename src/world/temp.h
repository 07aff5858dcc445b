#pragma once
// cTemp: the current-player object: whose turn it is, the selection and the record of the
// last move that an undo puts back.
#include <cstdint>
#include <vector>

namespace vh {

class cCountry;
class cUnit;
class cJednostka;
struct sHex;

// A hex whose controller a move changed.
struct sHexChange {
  int column = 0;
  int row = 0;
  int previousController = 0;
  uint8_t previousRail = 0;
  int previousRailRestore = 0;
};

struct sMoveUndo {
  cUnit* unit = nullptr;
  int actionPointsBefore = 0;
  int startColumn = -1;
  int startRow = -1;
  std::vector<sHexChange> changedHexes;
};

class cTemp {
 public:
  // Forgets the selected hex and unit and clears every highlight.
  void resetSelection();

  cCountry* currentCountry = nullptr;
  cUnit* movingUnit = nullptr;
  int conqueringCountry = 0;
  sMoveUndo moveUndo;
  sHex* hoveredHex = nullptr;
  sHex* selectedHex = nullptr;
  cJednostka* selectedUnit = nullptr;
  int mapMode = 0;
};

}  // namespace vh
