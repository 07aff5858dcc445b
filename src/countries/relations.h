#pragma once
// cRelationsMatrix: for every ordered pair of countries (a, b) whether a is at war with b,
// the losses a dealt to b, the casualties a caused b, and a's share of all losses dealt to b.
// War is stored per direction; declarations always set both.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"

#include "units/unit_composition.h"

namespace vh {

class cCountry;

class cRelationsMatrix {
 public:
  struct sCell {
    bool atWar = false;
    float losses = 0.0f;
    sUnitComposition casualties;
  };

  // Builds the matrix for count countries from relations.csv, losses.csv and (optional)
  // cmplosses.dat of the folder. folderFormat holds one %s for the file name
  // ("data\\scenarios\\Sample1939\\%s"). Missing or malformed files are fatal (exit code 1);
  // a country without a row keeps the defaults, and that is logged.
  void load(std::wstring_view folderFormat, int count);
  // The same, but returns the failure instead of ending the process (tools, tests).
  sLoadResult tryLoad(std::wstring_view folderFormat, int count);
  // Zeroed matrix for count countries, at peace.
  void reset(int count);
  void freeBuffers();

  int count() const { return count_; }

  bool isAtWar(int a, int b) const;
  void setWar(int a, int b, bool war);
  void makePeaceWithAll(int c);
  void addLosses(int a, int b, float value);
  float getLosses(int a, int b) const;
  float sumLossesInflictedOn(int c) const;
  void updateLossShares();
  float getLossShare(int a, int b) const;
  // Each count is scaled by UnitComposition/KilledPartOnStrengthDecrease of country b.
  void addCasualties(int a, int b, const sUnitComposition& composition);
  sUnitComposition getCasualties(int a, int b) const;

  // cmplosses.dat: int32 N, then five int32 per cell in cell order.
  std::string serializeCasualties() const;
  // Copies the casualties when the buffer's count equals N and the buffer is long enough;
  // returns the bytes used (0 when nothing was copied).
  size_t readCasualties(std::string_view buffer);

  // File texts (the saved-game writers put them through a temporary file and a rename).
  std::string relationsText() const;
  std::string lossesText() const;

  // Writes relations.csv, losses.csv and cmplosses.dat into folder; fatal on failure.
  void writeAll(std::wstring_view folder) const;
  // Same; the failure instead of ending the process.
  sLoadResult tryWriteAll(std::wstring_view folder) const;

 private:
  size_t cellIndex(int a, int b) const { return static_cast<size_t>(a - 1) * count_ + (b - 1); }
  bool inRange(int id) const { return id >= 1 && id <= count_; }
  sLoadResult readMatrixFile(std::wstring_view folderFormat, const wchar_t* file, bool losses);

  int count_ = 0;
  std::vector<sCell> cells_;
  std::vector<float> lossShares_;
};

}  // namespace vh
