/*
 * Reads and writes the text of ai_data.csv, which holds each country's computer settings. A
 * Country line selects a block, and the variable lines after it fill that block until the next
 * Country line. Both directions are driven by one table, kVars, whose entries pair a variable's
 * name with a function that parses its values and one that prints them. Cities stand in the text
 * as hex coordinates, so both directions need an sAiCityAccess to turn them into pointers and
 * back. Parsing stops at the first refusal, and what was read until then stays in the blocks.
 */
#include "countries/ai_data.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/text.h"
#include "countries/texts.h"
#include "world/city.h"
#include "world/model.h"

namespace vh {

// Hands out one static object, so a change made through the reference holds for every later
// caller.
sAiCityAccess& gameAiCityAccess() {
  // The running game's cities, found by their hex.
  static sAiCityAccess access{
      [](int column, int row) -> cCity* {
        // The model is asked for at each call, not kept, so the access follows whichever game is
        // current and finds no city while there is none.
        cModel* g = gModel();
        if (!g) return nullptr;
        for (cCity* c : pointers(g->cities))
          if (c->col == column && c->row == row) return c;
        return nullptr;
      },
      [](const cCity* c) { return c && c->isPort(); },
      [](const cCity* c) { return c ? std::make_pair(c->col, c->row) : std::make_pair(-1, -1); },
  };
  return access;
}

// With a key listed twice the first pair wins. A result of 0 means either a missing key or a
// stored 0.
int sCountryAiData::findListValue(int key) const {
  for (const sAiPair& p : SeaZonesToPatrol)
    if (p.key == key) return p.value;
  return 0;
}

namespace {

// One variable line being read: its values, where it stands, and the game's cities.
struct sAiLine {
  // The references point into the row being read, so an sAiLine must not outlive its turn of the
  // reading loop.
  const std::vector<std::wstring>& fields;  // fields[0] is the variable's name
  int number;
  const std::wstring& name;
  const sAiCityAccess& cities;
  std::wstring_view file;

  // The name in fields[0] is not counted, so fields must hold at least one element or the
  // subtraction wraps. The reader passes over rows with fewer than two.
  size_t count() const { return fields.size() - 1; }
  template <class T>
  sLoadResult value(size_t k, T& out) const {
    // k counts values from 0, while the place given for messages counts fields from 1 with the
    // name first: value 0 is fields[1] and is reported as field 2.
    return readNumberField(std::wstring_view(fields[k + 1]), out,
                           sFieldPlace{file, number, static_cast<int>(k) + 2, name});
  }
  // Not 0 = true.
  sLoadResult value(size_t k, bool& out) const {
    // Read through the int overload, so the text must be a number here too. On a refusal out keeps
    // its value.
    int v = 0;
    sLoadResult r = value(k, v);
    if (r) out = v != 0;
    return r;
  }
};

struct sAiVar;
using ReadFn = sLoadResult (*)(sCountryAiData&, const sAiLine&);
// Appends the variable's line, "\r\n" first, or nothing where the format leaves it out.
using WriteFn = void (*)(const sAiVar&, const sCountryAiData&, const sAiCityAccess&, std::wstring&);

// One variable of the block: its name in the file, how its values are read into the block
// and how the block writes it.
struct sAiVar {
  // The reader matches this name whole and the writer prints it, so changing it makes existing
  // files unreadable.
  const char* name = nullptr;
  ReadFn read = nullptr;
  WriteFn write = nullptr;
  // Used for floating-point values by the scalar entries. It also decides how much of a real
  // survives writing and reading: with "%.2f", 1.239 comes back as 1.24.
  const wchar_t* realFormat = L"%f";
};

template <auto Member>
using MemberType = std::remove_cvref_t<decltype(std::declval<sCountryAiData&>().*Member)>;

// A line's start: its variable's name (ASCII), on a line of its own.
void appendLineStart(const sAiVar& v, std::wstring& out) {
  out += L"\r\n";
  for (const char* c = v.name; *c; ++c) out += static_cast<wchar_t>(*c);
}

// ";" and the integer, as a line's values are written.
void appendValue(int value, std::wstring& out) {
  out += L';';
  appendDecimal(out, value);
}

// The lists append line by line: a long one is written over several lines, each far within the
// record the reader takes.
constexpr size_t kListItemsPerLine = 1024;
template <class List, class Item>
void appendListLines(const sAiVar& v, const List& list, std::wstring& out, Item&& item) {
  // The line start is written only when an element is due, so an empty list leaves no line at all.
  // With 1025 elements, lines start at i = 0 and i = 1024, and the reader joins them again because
  // list lines append.
  size_t i = 0;
  for (const auto& element : list) {
    if (i++ % kListItemsPerLine == 0) appendLineStart(v, out);
    item(element, out);
  }
}

template <class T>
void appendValue(const sAiVar& v, const T& value, std::wstring& out) {
  // The real goes out through its format as a double. Everything else, bool included, is cast to
  // int, so true is written as 1.
  if constexpr (std::is_floating_point_v<T>)
    out += L";" + wformat(v.realFormat, static_cast<double>(value));
  else
    appendValue(static_cast<int>(value), out);
}

// A single int, bool or real; a line of several values keeps the last.
template <auto Member>
sAiVar scalar(const char* name, const wchar_t* realFormat = L"%f") {
  // Member is a template argument, so the lambdas capture nothing and convert to the plain
  // function pointers that sAiVar holds.
  return {name,
          [](sCountryAiData& d, const sAiLine& l) {
            // Each value is parsed into the same member, so a malformed one refuses the line even
            // if a good one follows.
            for (size_t k = 0; k < l.count(); ++k)
              if (sLoadResult r = l.value(k, d.*Member); !r) return r;
            return sLoadResult::success();
          },
          [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
            appendLineStart(v, out);
            appendValue(v, d.*Member, out);
          },
          realFormat};
}

// A fixed array of ints; with wrap, values beyond its length start again at its first element,
// without, they have no place and are ignored.
template <auto Member, bool Wrap>
sAiVar fixedInts(const char* name) {
  return {name,
          [](sCountryAiData& d, const sAiLine& l) {
            auto& a = d.*Member;
            // For an array of three with Wrap, the fourth value overwrites element 0; without it
            // the loop ends after the third. A line with fewer values leaves the remaining
            // elements as they were.
            for (size_t k = 0; k < l.count() && (Wrap || k < a.size()); ++k)
              if (sLoadResult r = l.value(k, a[k % a.size()]); !r) return r;
            return sLoadResult::success();
          },
          [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
            appendLineStart(v, out);
            for (int x : d.*Member) appendValue(x, out);
          }};
}

// A list of ints that lines append to; left out of the file while empty.
template <auto Member>
sAiVar intList(const char* name) {
  return {name,
          [](sCountryAiData& d, const sAiLine& l) {
            // The values before a malformed one are already in the list when the refusal returns.
            for (size_t k = 0; k < l.count(); ++k) {
              int x = 0;
              if (sLoadResult r = l.value(k, x); !r) return r;
              (d.*Member).push_back(x);
            }
            return sLoadResult::success();
          },
          [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
            appendListLines(v, d.*Member, out, [](int x, std::wstring& to) { appendValue(x, to); });
          }};
}

// Cities given by the (column, row) of their hex, appended; left out while empty. Ports only
// takes port cities.
template <auto Member, bool PortsOnly>
sAiVar cityList(const char* name) {
  return {
      name,
      [](sCountryAiData& d, const sAiLine& l) {
        // A column without its row at the end of the line is ignored: three values give one city.
        for (size_t k = 0; k + 1 < l.count(); k += 2) {
          int col = 0, row = 0;
          if (sLoadResult r = l.value(k, col); !r) return r;
          if (sLoadResult r = l.value(k + 1, row); !r) return r;
          // A missing cityAt function is treated like a hex without a city, so a line with
          // coordinates is then refused rather than skipped. A null pointer therefore never enters
          // the list.
          cCity* city = l.cities.cityAt ? l.cities.cityAt(col, row) : nullptr;
          if (!city)
            return sLoadResult::malformed(wformat(
                L"ERROR (ai_data.csv, line %i): There is no city at coords (%i,%i)", l.number, col, row));
          if (PortsOnly && (!l.cities.isPort || !l.cities.isPort(city)))
            return sLoadResult::malformed(wformat(
                L"ERROR(ai_data.csv, line %i): City at coords (%i, %i) is not a port", l.number, col, row));
          (d.*Member).push_back(city);
        }
        return sLoadResult::success();
      },
      [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess& cities, std::wstring& out) {
        appendListLines(v, d.*Member, out, [&cities](const cCity* c, std::wstring& to) {
          // Each city takes two values, so a full line of 1024 cities holds 2048 numbers after the
          // name.
          auto [col, row] = cities.position ? cities.position(c) : std::pair<int, int>(-1, -1);
          appendValue(col, to);
          appendValue(row, to);
        });
      }};
}

// The variables in the order the writer emits them; the reader takes them in any order.
const sAiVar kVars[] = {
    scalar<&sCountryAiData::MakesSeaInvasions>("MakesSeaInvasions"),
    scalar<&sCountryAiData::MaxNumberOfFrontsForSeaInvasion>("MaxNumberOfFrontsForSeaInvasion"),
    cityList<&sCountryAiData::DoNotAttackCities, false>("DoNotAttackCities"),
    scalar<&sCountryAiData::FortLevelToHoldAtAllCost>("FortLevelToHoldAtAllCost"),
    cityList<&sCountryAiData::ExtraCitiesToGarrison, false>("ExtraCitiesToGarrison"),
    // Groups of three; an incomplete group at the end is ignored. Left out while empty.
    {"CurrentTargets",
     [](sCountryAiData& d, const sAiLine& l) {
       // Five values give one triple: k = 0 passes the test, k = 3 does not, as 3 + 2 is no longer
       // below 5.
       for (size_t k = 0; k + 2 < l.count(); k += 3) {
         sAiTriple t;
         for (auto [i, to] : {std::pair{0u, &t.a}, std::pair{1u, &t.b}, std::pair{2u, &t.c}})
           if (sLoadResult r = l.value(k + i, *to); !r) return r;
         // The triple is appended only when all three parts have been read, so a refusal leaves no
         // partial entry behind.
         d.CurrentTargets.push_back(t);
       }
       return sLoadResult::success();
     },
     [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
       appendListLines(v, d.CurrentTargets, out, [](const sAiTriple& t, std::wstring& to) {
         for (int x : {t.a, t.b, t.c}) appendValue(x, to);
       });
     }},
    cityList<&sCountryAiData::ObligatorySeaInvasionTargets, true>("ObligatorySeaInvasionTargets"),
    // Pairs (sea zone, value); an odd value at the end is ignored. Left out while empty.
    {"SeaZonesToPatrol",
     [](sCountryAiData& d, const sAiLine& l) {
       // Key and value are read into a local pair first, so the list receives whole pairs only.
       // Repeated keys are kept in file order, which decides what findListValue returns.
       for (size_t k = 0; k + 1 < l.count(); k += 2) {
         sAiPair p;
         if (sLoadResult r = l.value(k, p.key); !r) return r;
         if (sLoadResult r = l.value(k + 1, p.value); !r) return r;
         d.SeaZonesToPatrol.push_back(p);
       }
       return sLoadResult::success();
     },
     [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
       appendListLines(v, d.SeaZonesToPatrol, out, [](const sAiPair& p, std::wstring& to) {
         appendValue(p.key, to);
         appendValue(p.value, to);
       });
     }},
    fixedInts<&sCountryAiData::DesiredLandForcesStructure, true>("DesiredLandForcesStructure"),
    fixedInts<&sCountryAiData::DesiredTechLevels, true>("DesiredTechLevels"),
    scalar<&sCountryAiData::DesiredStrategicMovementPoints>("DesiredStrategicMovementPoints"),
    fixedInts<&sCountryAiData::NewUnitPurchasePreferences, true>("NewUnitPurchasePreferences"),
    scalar<&sCountryAiData::CurrentSeaInvasionTarget>("CurrentSeaInvasionTarget"),
    fixedInts<&sCountryAiData::MultipleSideAttackPreferences, true>("MultipleSideAttackPreferences"),
    fixedInts<&sCountryAiData::OneSideAttackPreferences, true>("OneSideAttackPreferences"),
    scalar<&sCountryAiData::AllianceEntryPolicy>("AllianceEntryPolicy"),
    intList<&sCountryAiData::CountriesToPress>("CountriesToPress"),
    scalar<&sCountryAiData::TransportsUnitsToFrontsBySea>("TransportsUnitsToFrontsBySea"),
    intList<&sCountryAiData::PurchaseQueue>("PurchaseQueue"),
    // Type, value, type, value, type, value; further values have no place.
    {"NewUnitPurchaseData",
     [](sCountryAiData& d, const sAiLine& l) {
       // The limit of 6 keeps k / 2 within the three entries written by the line. Even k is a type
       // and odd k a value, so k = 3 sets the value of entry 1. An odd count changes the last type
       // alone.
       for (size_t k = 0; k < l.count() && k < 6; ++k) {
         sAiPurchaseData& p = d.NewUnitPurchaseData[k / 2];
         if (sLoadResult r = k % 2 == 0 ? l.value(k, p.type) : l.value(k, p.value); !r) return r;
       }
       return sLoadResult::success();
     },
     [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
       appendLineStart(v, out);
       for (const sAiPurchaseData& p : d.NewUnitPurchaseData)
         out += wformat(L";%i;%f", p.type, static_cast<double>(p.value));
     }},
    scalar<&sCountryAiData::MinRatioToPatchFront>("MinRatioToPatchFront"),
    scalar<&sCountryAiData::MaxUnitCountOnFront>("MaxUnitCountOnFront"),
    scalar<&sCountryAiData::MaxCoveringUnitDistance>("MaxCoveringUnitDistance"),
    scalar<&sCountryAiData::MaxSafeMoveCost>("MaxSafeMoveCost"),
    // The file holds percentages, the block fractions.
    {"ShoreBombardmentSingleUse",
     [](sCountryAiData& d, const sAiLine& l) {
       // The limit of 2 protects the array; a line with one value leaves the second fraction
       // unchanged.
       for (size_t k = 0; k < l.count() && k < 2; ++k) {
         float percent = 0.0f;
         if (sLoadResult r = l.value(k, percent); !r) return r;
         // A 25 in the file is held as about 0.25, and the writer multiplies by 100 again. Both
         // factors must change together.
         d.ShoreBombardmentSingleUse[k] = percent * 0.01f;
       }
       return sLoadResult::success();
     },
     [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
       appendLineStart(v, out);
       for (float f : d.ShoreBombardmentSingleUse) out += wformat(L";%f", static_cast<double>(f * 100.0f));
     }},
    fixedInts<&sCountryAiData::CarrierTargetsPriorities, false>("CarrierTargetsPriorities"),
    {"DoNotAttackCitiesMode",
     [](sCountryAiData& d, const sAiLine& l) {
       for (size_t k = 0; k < l.count(); ++k) {
         int mode = 0;
         if (sLoadResult r = l.value(k, mode); !r) return r;
         // The file name in this line is misspelt on purpose: the log's own text.
         if (static_cast<unsigned>(mode) > 2u)
           return sLoadResult::malformed(wformat(
               L"ERROR (air_data.csv, line %i): nieprawidlowy tryb '%d' miast obronnych", l.number, mode));
         // Only 0, 1 and 2 get this far: as unsigned, a negative mode becomes a huge number, so
         // the one comparison refuses -1 as well as 3. Of several values the last stays.
         d.DoNotAttackCitiesMode = mode;
       }
       return sLoadResult::success();
     },
     [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
       appendLineStart(v, out);
       appendValue(d.DoNotAttackCitiesMode, out);
     }},
    scalar<&sCountryAiData::SeaZoneToPatrolEnemyBomberMaxValue>("SeaZoneToPatrolEnemyBomberMaxValue",
                                                                L"%.2f"),
    scalar<&sCountryAiData::MaxPPPerUnitInInitialReinforcement>("MaxPPPerUnitInInitialReinforcement",
                                                                L"%.2f"),
    scalar<&sCountryAiData::SafeDistanceMultiplierForAirUnitWithdraw>(
        "SafeDistanceMultiplierForAirUnitWithdraw", L"%.4f"),
    fixedInts<&sCountryAiData::CoastDefense_ChanceForPatrolWhenEnemyShipPresent, true>(
        "CoastDefense_ChanceForPatrolWhenEnemyShipPresent"),
    // The block's last line ends with a separator.
    {"OverrideNavalSupremacy",
     [](sCountryAiData& d, const sAiLine& l) {
       for (size_t k = 0; k < l.count(); ++k)
         if (sLoadResult r = l.value(k, d.OverrideNavalSupremacy); !r) return r;
       return sLoadResult::success();
     },
     [](const sAiVar& v, const sCountryAiData& d, const sAiCityAccess&, std::wstring& out) {
       appendLineStart(v, out);
       appendValue(d.OverrideNavalSupremacy ? 1 : 0, out);
       // This entry has to stay the last of kVars for the separator to end the block.
       out += L';';
     }},
};

const sAiVar* findVar(std::wstring_view name) {
  // Given both ends of both ranges, std::equal also compares the lengths, so the beginning of a
  // name does not match. Upper and lower case differ.
  for (const sAiVar& v : kVars)
    if (std::equal(name.begin(), name.end(), v.name, v.name + std::char_traits<char>::length(v.name)))
      return &v;
  return nullptr;
}

}  // namespace

// Block i belongs to country i + 1. The blocks are not cleared first: scalars are overwritten but
// lists grow, so reading into a used block adds to its lists. The pointers must not be null for
// countries the text names.
sLoadResult readAiDataBlocks(std::string_view text, const std::vector<sCountryAiData*>& blocks,
                             const sAiCityAccess& cities, std::wstring_view file) {
  int current = 0;  // country ID, 0 until a Country line names one
  cCsvRows rows(text, false, {limits::kMostAiDataValues, L"rows of computer settings"});
  size_t values = 0;
  for (const sCsvRow& row : rows) {
    const std::vector<std::wstring>& f = row.fields;
    const int lineNo = row.line;
    if (f.size() < 2) continue;  // a name without values
    // The total runs over the whole text, Country lines included, and is checked before a row's
    // values are stored. This bounds what the appending lists can grow to, however many lines
    // repeat a variable.
    values += f.size() - 1;
    if (values > limits::kMostAiDataValues)
      return sLoadResult::malformed(
          wformat(L"ERROR: line %i in ai_data.csv: the file holds more than the %llu values "
                  L"a game's computer settings may hold",
                  lineNo, static_cast<unsigned long long>(limits::kMostAiDataValues)));
    const std::wstring& name = f[0];

    if (name == L"Country") {
      // Of several numbers on a Country line the last one counts, but each must be readable.
      for (size_t k = 1; k < f.size(); ++k)
        if (sLoadResult r = readNumberField(std::wstring_view(f[k]), current,
                                            sFieldPlace{file, lineNo, static_cast<int>(k) + 1, L"Country"});
            !r)
          return r;
      // Past this test current is from 1 to the number of blocks, so current - 1 below is a valid
      // index. With three blocks, "Country;4" is refused.
      if (current < 1 || current > static_cast<int>(blocks.size()))
        return sLoadResult::malformed(
            wformat(L"ERROR: line %i in ai_data.csv names country %i, which is not in the country list",
                    lineNo, current));
      continue;
    }
    const sAiVar* var = findVar(name);
    if (!var)
      return sLoadResult::malformed(
          wformat(L"ERROR: line %i in ai_data.csv has incorrect variable name (%s)!", lineNo, excerpt(name)));
    // The name is looked up first, so an unknown variable before any Country line is reported as
    // unknown, not as misplaced.
    if (current == 0)
      return sLoadResult::malformed(
          wformat(L"ERROR: line %i in ai_data.csv sets %s before a Country line", lineNo, name));
    sAiLine l{f, lineNo, name, cities, file};
    if (sLoadResult r = var->read(*blocks[static_cast<size_t>(current - 1)], l); !r) return r;
  }
  // The row reader has the last word: a refusal of its own becomes the result even though each row
  // it gave was accepted.
  return rows.refusal(file);
}

// Writes every block in full, in the order of kVars, with no block left out, so the numbers on the
// Country lines match the positions the reader expects. Each pointer is dereferenced and must not
// be null.
std::string writeAiDataBlocks(const std::vector<const sCountryAiData*>& blocks, const sAiCityAccess& cities) {
  std::wstring out = L"# ai data";
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Each line brings its line break in front, so the text ends without one after the last
    // variable.
    out += wformat(L"\r\nCountry;%i", static_cast<int>(i + 1));
    for (const sAiVar& v : kVars) v.write(v, *blocks[i], cities, out);
  }
  return toCp1252(out);
}

}  // namespace vh
