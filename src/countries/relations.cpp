/*
 * Keeps, for each ordered pair of countries, a war flag, losses and casualties in one flat array,
 * and moves them between memory and three files. Country IDs run from 1; the methods taking them
 * check them with checkId before cellIndex turns a pair into a position. reset must size the
 * arrays first, which tryLoad does before reading relations.csv, losses.csv and cmplosses.dat in
 * that order. Loss shares sit in a second array that no file holds: they are as old as the last
 * updateLossShares call.
 */
#include "countries/relations.h"

#include <cstring>
#include <cwchar>

#include "base/csv_rows.h"
#include "base/fatal.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/text.h"
#include "countries/country.h"
#include "countries/rule_values.h"
#include "countries/texts.h"
#include "world/model.h"

namespace vh {

namespace {

// The ID-0 checks end the process; so does an ID outside the matrix, which would otherwise
// reach memory that is not the matrix's.
void checkId(int id, int count, const std::wstring& zeroLine, const char* what) {
  if (id == 0) fatalExit(1, zeroLine);
  if (id < 0 || id > count)
    fatalExit(1, wformat(L"ERROR: Country ID %i outside 1..%i while %S", id, count, what));
}

// Low byte first whatever the machine's own order: 258 becomes 02 01 00 00. Going through unsigned
// turns -1 into four FF bytes.
void putInt32(std::string& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
// Reverses putInt32; the caller must make sure four bytes are there. The cast to unsigned char
// keeps a byte above 7F from being sign-extended over the higher bytes.
int32_t getInt32(const char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return static_cast<int32_t>(u);
}

// Falls back to a numbered name when there is no game or it has no such country, so the matrix can
// be read and written without a model.
std::wstring countryNameFor(int id) {
  cModel* g = gModel();
  if (g)
    if (cCountry* c = g->country(id)) return c->getDisplayName();
  return wformat(L"Country %i", id);
}

// The name a row of relations.csv and losses.csv shows; the reader passes over it. Cut and made
// safe for the row, so that a row always reads back: the widest value is a loss of a float's
// largest magnitude, 47 characters in "%f".
constexpr size_t kLongestMatrixValue = 47;
std::wstring matrixRowName(int id) { return rowSafeText(countryNameFor(id).substr(0, kCountryNameMax)); }
// The 47 characters are a sign, 39 digits, a point and 6 decimals; the 1 added to them is the
// semicolon beside each value.
static_assert(limits::kMostCountries * (kLongestMatrixValue + 1) + kCountryNameMax + 16 <=
                  kMostCsvRecordBytes,
              "a row of the matrix files fits one record the CSV reader takes");

}  // namespace

// Drops all earlier contents. A negative count is taken as 0; a count of 3 gives 9 cells and 9
// shares.
void cRelationsMatrix::reset(int count) {
  count_ = count < 0 ? 0 : count;
  cells_.assign(static_cast<size_t>(count_) * count_, sCell{});
  lossShares_.assign(static_cast<size_t>(count_) * count_, 0.0f);
}

// clear alone would keep the capacity, hence shrink_to_fit. With the count at 0, checkId refuses
// every ID until the next reset.
void cRelationsMatrix::freeBuffers() {
  cells_.clear();
  cells_.shrink_to_fit();
  lossShares_.clear();
  lossShares_.shrink_to_fit();
  count_ = 0;
}

bool cRelationsMatrix::isAtWar(int a, int b) const {
  static const std::wstring zero = L"ERROR: Country ID parameter was 0 while checking relations";
  checkId(a, count_, zero, "checking relations");
  checkId(b, count_, zero, "checking relations");
  // A country is at peace with itself whatever its diagonal cell holds. The ID checks stand before
  // this, so a pair of equal but invalid IDs still ends the process.
  if (a == b) return false;
  return cells_[cellIndex(a, b)].atWar;
}

// Sets the direction from a to b only; a mutual war takes a second call with the IDs swapped.
void cRelationsMatrix::setWar(int a, int b, bool war) {
  // checkId uses this line only for an ID of 0, so the string base is asked only then.
  std::wstring zero =
      a == 0 || b == 0 ? stringBaseText(L"country_id_parameter_was_0_while_setting_war.") : L"";
  checkId(a, count_, zero, "setting war");
  checkId(b, count_, zero, "setting war");
  cells_[cellIndex(a, b)].atWar = war;
}

// Row c alone decides which wars end, and both directions are then cleared. This relies on wars
// being stored in both directions.
void cRelationsMatrix::makePeaceWithAll(int c) {
  checkId(c, count_, L"ERROR: Country ID parameter was 0 while checking relations", "making peace");
  for (int i = 1; i <= count_; ++i) {
    if (i == c) continue;
    if (cells_[cellIndex(c, i)].atWar) {
      cells_[cellIndex(c, i)].atWar = false;
      cells_[cellIndex(i, c)].atWar = false;
    }
  }
}

// Adds to the running total of what a dealt to b. The shares do not follow until updateLossShares
// runs.
void cRelationsMatrix::addLosses(int a, int b, float value) {
  std::wstring zero =
      a == 0 || b == 0 ? stringBaseText(L"country_id_parameter_was_0_while_changing_losses") : L"";
  checkId(a, count_, zero, "changing losses");
  checkId(b, count_, zero, "changing losses");
  cells_[cellIndex(a, b)].losses += value;
}

float cRelationsMatrix::getLosses(int a, int b) const {
  std::wstring zero =
      a == 0 || b == 0 ? stringBaseText(L"country_id_parameter_was_0_while_checking_losses") : L"";
  checkId(a, count_, zero, "checking losses");
  checkId(b, count_, zero, "checking losses");
  return cells_[cellIndex(a, b)].losses;
}

// Adds up column c, that is, what each country dealt to c.
float cRelationsMatrix::sumLossesInflictedOn(int c) const {
  checkId(c, count_, stringBaseText(L"country_id_parameter_was_0_while_checking_losses"), "summing losses");
  cModel* g = gModel();
  float total = 0.0f;
  for (int i = 1; i <= count_; ++i) {
    cCountry* dealer = g ? g->country(i) : nullptr;
    // Inactive dealers are left out. A dealer the model does not know, or any dealer when there is
    // no model, still counts.
    if (dealer && !dealer->isActive) continue;
    total += cells_[cellIndex(i, c)].losses;
  }
  return total;
}

void cRelationsMatrix::updateLossShares() {
  for (int c = 1; c <= count_; ++c) {
    float t = sumLossesInflictedOn(c);
    for (int i = 1; i <= count_; ++i)
      lossShares_[cellIndex(i, c)] = t != 0.0f ? cells_[cellIndex(i, c)].losses / t : 0.0f;
  }
}

float cRelationsMatrix::getLossShare(int a, int b) const {
  std::wstring zero =
      a == 0 || b == 0 ? stringBaseText(L"country_id_parameter_was_0_while_checking_losses'_share") : L"";
  checkId(a, count_, zero, "checking losses' share");
  checkId(b, count_, zero, "checking losses' share");
  return lossShares_[cellIndex(a, b)];
}

void cRelationsMatrix::addCasualties(int a, int b, const sUnitComposition& composition) {
  checkId(a, count_, L"ERROR: Country ID parameter was 0 while adding casualties", "adding casualties");
  checkId(b, count_, L"ERROR: Country ID parameter was 0 while adding casualties", "adding casualties");
  cModel* g = gModel();
  cCountry* victim = g ? g->country(b) : nullptr;
  sCell& cell = cells_[cellIndex(a, b)];
  for (int k = 0; k < 5; ++k) {
    // Without a model or a known victim the whole count is taken. A constant missing from the name
    // table reads as 0, which adds nothing.
    double part = victim ? killedPartOnStrengthDecrease(victim->consts, k) : 1.0;
    // Men of unit compositions (up to ten million) times a rule's share: held at the int's ends.
    cell.casualties[k] = addSaturated(cell.casualties[k], addHalfAndTruncateSaturated(composition[k] * part));
  }
}

sUnitComposition cRelationsMatrix::getCasualties(int a, int b) const {
  checkId(a, count_, L"ERROR: Country ID parameter was 0 while checking casualties", "checking casualties");
  checkId(b, count_, L"ERROR: Country ID parameter was 0 while checking casualties", "checking casualties");
  return cells_[cellIndex(a, b)].casualties;
}

// Each cell takes five numbers of 4 bytes, so 3 countries give 4 + 20 * 9 = 184 bytes. War flags
// and losses are not part of it.
std::string cRelationsMatrix::serializeCasualties() const {
  std::string out;
  out.reserve(4 + 20 * cells_.size());
  putInt32(out, count_);
  for (const sCell& c : cells_)
    for (int k = 0; k < 5; ++k) putInt32(out, c.casualties[k]);
  return out;
}

size_t cRelationsMatrix::readCasualties(std::string_view buffer) {
  // The size is tested first, so getInt32 has its four bytes. Another country count would put the
  // cells in different places, so nothing is copied then.
  if (buffer.size() < 4 || getInt32(buffer.data()) != count_) return 0;
  size_t need = 4 + 20 * cells_.size();
  // Tested before the first cell is changed, so a short buffer leaves the casualties as they were.
  // Bytes beyond the needed size are ignored.
  if (buffer.size() < need) return 0;
  const char* p = buffer.data() + 4;
  for (sCell& c : cells_)
    for (int k = 0; k < 5; ++k, p += 4) c.casualties[k] = getInt32(p);
  return need;
}

// Reads either CSV file into the cells, placing rows by their ID and not by their order; a
// repeated ID overwrites the earlier row. A failure returns at once and leaves the rows read so
// far in the matrix.
sLoadResult cRelationsMatrix::readMatrixFile(std::wstring_view folderFormat, const wchar_t* file,
                                             bool losses) {
  std::wstring path = fillPathPattern(folderFormat, file);
  std::wstring display = pathInFolder(folderOfFileFormat(folderFormat), file);
  logLine(losses ? L"Otwieram plik ze stratami ze \x0139\x203a\x0102\x0142ie\x017c\x013e..."
                 : L"Otwieram plik z relacjami ze \x0139\x203a\x0102\x0142ie\x017c\x013e...");
  logLine(L"%s", path);
  auto bytes = readWholeFile(resolvePath(path));
  if (!bytes) return sLoadResult::cannotOpen(cannotOpenText(path));

  // One element more than there are countries, so that an ID is its own index.
  std::vector<bool> seen(static_cast<size_t>(count_) + 1, false);
  const std::string& text = *bytes;
  // The game writes a row for each country.
  cCsvRows rows(text, false, {static_cast<size_t>(limits::kMostCountries), L"countries"});
  for (const sCsvRow& row : rows) {
    const int lineNo = row.line;
    // A line of at most 2 characters, its line end counted, is none.
    const bool hasEnd = row.text.data() + row.text.size() != text.data() + text.size();
    if (row.text.size() + (hasEnd ? 1 : 0) <= 2) continue;
    const std::vector<std::wstring>& f = row.fields;
    // A row is "ID;name;" and one value per country, every number read strictly.
    auto place = [&](size_t field, const wchar_t* header) {
      return sFieldPlace{display, lineNo, static_cast<int>(field) + 1, header};
    };
    int r = 0;
    // A sLoadResult tests true on success, so !bad is the failing case.
    if (sLoadResult bad = readNumberField(std::wstring_view(f[0]), r, place(0, L"Country ID")); !bad)
      return bad;
    // Must come before r is used as an index into seen and the cells.
    if (r < 1 || r > count_)
      return sLoadResult::malformed(wformat(L"Error in file %s line no. %i", display, lineNo) + L"\n" +
                                    stringBaseText(L"wrong_country_id"));
    // ID and name take two fields, so 3 countries need at least 5. Further fields are not looked
    // at.
    if (static_cast<int>(f.size()) < count_ + 2)
      return sLoadResult::malformed(
          wformat(L"Error in file %s line no. %i: %i values for %i countries", display, lineNo,
                  static_cast<int>(f.size()) - 2 < 0 ? 0 : static_cast<int>(f.size()) - 2, count_));
    seen[r] = true;
    for (int col = 1; col <= count_; ++col) {
      sCell& cell = cells_[cellIndex(r, col)];
      // Field 0 is the ID and field 1 the name, so country 1 stands in field 2.
      size_t field = static_cast<size_t>(col) + 1;
      if (losses) {
        if (sLoadResult bad = readNumberField(std::wstring_view(f[field]), cell.losses, place(field, L""));
            !bad)
          return bad;
      } else {
        // Any number other than 0 counts as war.
        int war = 0;
        if (sLoadResult bad = readNumberField(std::wstring_view(f[field]), war, place(field, L"")); !bad)
          return bad;
        cell.atWar = war != 0;
        // The relations pass clears the row's other values, so reading relations.csv after
        // losses.csv would wipe the losses.
        cell.losses = 0.0f;
        cell.casualties = sUnitComposition{};
      }
    }
  }
  // The loop does not see a refusal by the row reader itself; without this question a file cut
  // short by one would count as loaded.
  if (sLoadResult r = rows.refusal(display); !r) return r;
  // Stored files may leave a country out: its row keeps the defaults (at peace, no losses).
  for (int id = 1; id <= count_; ++id)
    if (!seen[id])
      logLine(L"WARNING: %s has no row for country %i (%s); it keeps the defaults", display, id,
              countryNameFor(id));
  return sLoadResult::success();
}

sLoadResult cRelationsMatrix::tryLoad(std::wstring_view folderFormat, int count) {
  // Gives every cell its defaults first, which is what a country without a row keeps.
  reset(count);
  if (sLoadResult r = readMatrixFile(folderFormat, L"relations.csv", false); !r) return r;
  if (sLoadResult r = readMatrixFile(folderFormat, L"losses.csv", true); !r) return r;

  std::wstring path = fillPathPattern(folderFormat, L"cmplosses.dat");
  logLine(L"Otwieram plik ze stratami ze sciezka...");
  logLine(L"%s", path);
  fs::path real = resolvePath(path);
  std::error_code ec;
  // This file is optional: when it is absent the casualties stay at zero. When it exists but
  // cannot be read, loading fails.
  if (!fs::exists(real, ec)) return sLoadResult::success();
  auto bytes = readWholeFile(real);
  if (!bytes) return sLoadResult::cannotOpen(wformat(L"Error in file %s: cannot be read", path));
  // A file written for another number of countries leaves the casualties at zero; one for
  // this number must hold every cell.
  if (bytes->size() >= 4 && getInt32(bytes->data()) == count_ && readCasualties(*bytes) == 0)
    return sLoadResult::malformed(wformat(L"Error in file %s: %i bytes, %i expected", path,
                                          static_cast<int>(bytes->size()),
                                          static_cast<int>(4 + 20 * cells_.size())));
  return sLoadResult::success();
}

void cRelationsMatrix::load(std::wstring_view folderFormat, int count) {
  // Loading a game: a file that is missing or malformed ends it. A wrong row ID is two log
  // lines: where, then the string-base reason.
  sLoadResult r = tryLoad(folderFormat, count);
  if (!r) fatalDataError(r);
}

// Line ends stand before each row, so the text ends without one. Country 2 of 3, at war with
// country 1 only, gives "2;", its name and ";1;0;0".
std::string cRelationsMatrix::relationsText() const {
  std::wstring out =
      L"#Relations matrix [0=peace, 1=war]\r\n#Country ID;Country Name;Relations with all countries "
      L"[0=peace, 1=war]";
  for (int i = 1; i <= count_; ++i) {
    out += wformat(L"\r\n%i;%s", i, matrixRowName(i));
    for (int j = 1; j <= count_; ++j) out += wformat(L";%i", isAtWar(i, j) ? 1 : 0);
  }
  return toCp1252(out);
}

// Row i, column j is what i dealt to j. Here a semicolon follows each value, the last one too, and
// the reader passes over what comes after it.
std::string cRelationsMatrix::lossesText() const {
  std::wstring out = L"#Losses matrix:\r\n#Country ID;Country Name;Casualties dealt against all countries";
  for (int i = 1; i <= count_; ++i) {
    out += wformat(L"\r\n%i;%s;", i, matrixRowName(i));
    for (int j = 1; j <= count_; ++j)
      out += exactRealText(static_cast<double>(cells_[cellIndex(i, j)].losses)) + L";";  // reads back exactly
  }
  return toCp1252(out);
}

sLoadResult cRelationsMatrix::tryWriteAll(std::wstring_view folder) const {
  struct Item {
    const wchar_t* name;
    std::string bytes;
  };
  // All three contents are made before the first file is written.
  Item items[] = {{L"relations.csv", relationsText()},
                  {L"losses.csv", lossesText()},
                  {L"cmplosses.dat", serializeCasualties()}};
  for (const Item& it : items) {
    std::wstring path = pathInFolder(folder, it.name);
    // Compares the characters; == would compare the two pointers.
    if (std::wcscmp(it.name, L"cmplosses.dat") == 0)
      logLine(L"Opening file for writing cmplosses.dat...");
    else
      logLine(L"Opening file for writing...");
    logLine(L"%s", path);
    // The first failure stops the loop, and files written before it stay replaced.
    if (!writeFileReplacing(resolvePath(path), it.bytes))
      return sLoadResult::cannotWrite(L"Error opening file for writing");
    logLine(L"File opened OK");
  }
  return sLoadResult::success();
}

void cRelationsMatrix::writeAll(std::wstring_view folder) const {
  // Saving a game: a file that cannot be written ends it.
  sLoadResult r = tryWriteAll(folder);
  if (!r) fatalDataError(r);
}

}  // namespace vh
