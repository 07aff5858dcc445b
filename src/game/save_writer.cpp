#include "game/save_writer.h"

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "base/format.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/untold_notices.h"
#include "base/userfolder.h"
#include "countries/ai_data.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_files.h"
#include "units/unit_files.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

fs::path& savesOverride() {
  static fs::path p;
  return p;
}
fs::path& pbemOverride() {
  static fs::path p;
  return p;
}

void tell(std::wstring_view text) { gameMessages().pushTextDialog(text, L"Save game", 684); }

// Whether root holds a save of that name: a refused save leaves such a one as it was.
bool holdsSave(const fs::path& root, std::wstring_view name) {
  std::optional<std::wstring> folderName = saveFolderName(name);
  if (!folderName) return false;
  std::optional<fs::path> p = safeChild(root, *folderName);
  std::error_code ec;
  return p && fs::is_directory(*p, ec);
}

// What a failed save tells the player: that the previous save is unchanged only where there is
// one; a save put in place whose folder could not be synced has replaced it.
std::wstring failureText(const sLoadResult& r, bool hadSave) {
  if (r.failure == eLoadFailure::Unconfirmed)
    return formatText(hadSave ? "save_game_unconfirmed_%s" : "save_game_unconfirmed_no_previous_%s",
                      r.message);
  return formatText(hadSave ? "save_game_failed_%s" : "save_game_failed_no_previous_%s", r.message);
}
void tellRefusal(const sLoadResult& r, bool hadSave) {
  logFailure(r);
  tell(failureText(r, hadSave));
}

// Whether the save of an end of turn in flight replaces an earlier one, for the words of its failure.
bool& inFlightReplacesSave() {
  static bool replaces = false;
  return replaces;
}

// The failure of an end of turn's save last told on screen: until its dialog is closed, the
// player may not have read it. Told on the main thread, asked also by the worker's exit.
std::mutex g_shownLock;
std::optional<std::wstring> g_shownFailure;

// One file of a save: its bytes written with every error checked, with the log lines the
// saved games have always had.
sLoadResult writeOne(const fs::path& folder, const wchar_t* name, const std::string& bytes,
                     const wchar_t* openLine = L"Opening file for writing...") {
  logLine(L"%s", openLine);
  fs::path file = folder / toUtf8(name);
  logLine(L"%s", pathToWide(file));
  sLoadResult r = writeFileChecked(file, bytes);
  if (!r) {
    logLine(L"Error opening file for writing");
    return r;
  }
  logLine(L"File opened OK");
  return r;
}

std::tm localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

void cSaveGameWriter::setSaveRoots(fs::path saves, fs::path pbemSaves) {
  savesOverride() = std::move(saves);
  pbemOverride() = std::move(pbemSaves);
}
fs::path cSaveGameWriter::savesRoot() {
  return savesOverride().empty() ? getUserDataFolder() / "Saves" : savesOverride();
}
fs::path cSaveGameWriter::pbemSavesRoot() {
  return pbemOverride().empty() ? getUserDataFolder() / "PBEM Saves" : pbemOverride();
}

sLoadResult cSaveGameWriter::writeAllFiles(const fs::path& folder, const fs::path* infoIniBase) const {
  cGra* g = gGame();
  if (!g) return sLoadResult::cannotWrite(L"ERROR: there is no game to save");
  cGra& game = *g;
  const std::wstring folderText = pathToWide(folder);
  using Step = std::function<sLoadResult()>;
  const Step steps[] = {
      // 1 PlayerDefinedPlaces.txt: nothing while no map exists.
      [&] {
        if (!game.map) return sLoadResult::success();
        logLine(L"Saving PlayerDefinedPlaces.txt...");
        sLoadResult r = writeFileChecked(folder / "PlayerDefinedPlaces.txt", placesText(game.map->places));
        if (!r) logLine(L"Unable to save PlayerDefinedPlaces.txt");
        return r;
      },
      // 2 ai_data.csv
      [&] {
        std::vector<const sCountryAiData*> blocks;
        for (const auto& c : game.countries) blocks.push_back(&c->aiData);
        return writeOne(folder, L"ai_data.csv", writeAiDataBlocks(blocks, gameAiCityAccess()));
      },
      // 3 air_units.csv
      [&] { return writeOne(folder, L"air_units.csv", airUnitsText(game)); },
      // the air units' spotted levels, for which air_units.csv has no room
      [&] { return writeOne(folder, L"air_spotted.csv", airSpottedText(game)); },
      // 4 cities.csv
      [&] { return writeOne(folder, L"cities.csv", writeCitiesText(game.cities)); },
      // 5 sea_nodes.csv
      [&] { return writeOne(folder, L"sea_nodes.csv", game.seaGraph.writeNodes()); },
      // 6, 7 the cities' supply and convoy info
      [&] {
        return writeOne(folder, L"cities_supply_info.csv",
                        citiesSupplyInfoText(game.cities, game.countries.size()));
      },
      [&] {
        return writeOne(folder, L"cities_convoy_info.csv",
                        citiesConvoyInfoText(game.cities, game.countries.size()));
      },
      // 8 cities_diagram.csv
      [&] { return writeOne(folder, L"cities_diagram.csv", game.citiesDiagram.writeLinks()); },
      // 9 commanders.csv
      [&] { return writeOne(folder, L"commanders.csv", commandersText(game.commanders)); },
      // 10 convoys.csv
      [&] {
        return writeOne(folder, L"convoys.csv",
                        game.convoys ? game.convoys->text() : cConvoysManager().text());
      },
      // 11 countries.csv, then each country's differing rule constants
      [&] {
        sLoadResult r = writeOne(folder, L"countries.csv", countriesText(game.countries));
        if (!r) return r;
        for (const auto& c : game.countries) {
          std::wstring name = c->getDisplayName();
          if (!isSafeName(name)) {
            logLine(L"Country name \"%s\" refused as a file name: its consts file is not written", name);
            continue;
          }
          if (c->consts.writeCountryOverrides(folder, &name, game.consts) < 0)
            return sLoadResult::cannotWrite(
                wformat(L"ERROR: %s: the constants file of %s cannot be written", folderText, name));
        }
        return r;
      },
      // 12 flags.txt
      [&] {
        logLine(L"Otwieram plik flag do zapisu...");
        sLoadResult r = writeFileChecked(folder / "flags.txt", flagsText(game.eventFlags));
        logLine(r ? L"Otwarcie OK" : L"Blad otwarcia pliku (nie istnieje?)");
        return r;
      },
      // 13 fleets.csv, 14 land_units.csv
      [&] { return writeOne(folder, L"fleets.csv", fleetsText(game.fleets)); },
      [&] { return writeOne(folder, L"land_units.csv", landUnitsText(game)); },
      // 15 losses.csv
      [&] { return writeOne(folder, L"losses.csv", game.relations.lossesText()); },
      // 16 map.wim
      [&] {
        if (!game.map) return sLoadResult::success();
        return writeOne(folder, L"map.wim", game.map->encode());
      },
      // 17 Info.ini: the scenario's file with the save's keys
      [&] {
        cIniFile scenarioIni;
        std::wstring reason;
        if (infoIniBase)
          scenarioIni.load(pathToWide(*infoIniBase));
        else if (std::optional<fs::path> dir =
                     scenarioFolder(resolvePath(L"data\\scenarios"), game.scenarioName, &reason))
          scenarioIni.load(pathToWide(*dir / "Info.ini"));
        else
          logLine(L"Scenario \"%s\" of the save: %s; Info.ini holds only the save's keys",
                  excerpt(game.scenarioName), reason);
        return writeOne(folder, L"Info.ini", infoIniText(game, scenarioIni, localNow()));
      },
      // 18 naval_units.csv
      [&] { return writeOne(folder, L"naval_units.csv", navalUnitsText(game)); },
      // 19 relations.csv
      [&] { return writeOne(folder, L"relations.csv", game.relations.relationsText()); },
      // 20 topography.csv
      [&] { return writeOne(folder, L"topography.csv", game.strategicMoves.writeTopographyFile()); },
      // the railway groups beside them, so that a reload sees the railway links play saw
      [&] {
        return writeOne(folder, L"rail_topography.csv",
                        game.strategicMoves.writeTopographyFile(cStrategicMovesManager::eGroups::Rail));
      },
      // 21 unit_names.csv (as read), 22 airship_attacks.csv, 23 temporary_visible.csv
      [&] { return writeOne(folder, L"unit_names.csv", game.unitNamesData); },
      [&] { return writeOne(folder, L"airship_attacks.csv", airshipAttacksText(game)); },
      [&] { return writeOne(folder, L"temporary_visible.csv", temporaryVisibleText(game)); },
      // 24 fow.dat
      [&] {
        if (!game.map) return sLoadResult::success();
        sLoadResult r = writeOne(folder, L"fow.dat", fogOfWarBytes(*game.map),
                                 L"Opening file \"fow.dat\" for writing...");
        if (r) logLine(L"File saved OK");
        return r;
      },
      // 25 cmplosses.dat
      [&] {
        return writeOne(folder, L"cmplosses.dat", game.relations.serializeCasualties(),
                        L"Opening file \"cmplosses.dat\" for writing...");
      },
      // 26 reports.dat
      [&] {
        if (!game.reports) return sLoadResult::success();
        return writeOne(folder, L"reports.dat", game.reports->encode());
      },
      // 27 auto_events.csv
      [&] { return game.autoEvents ? game.autoEvents->saveCsv(folder) : sLoadResult::success(); },
      // 28 pbem_chat.cbf: the chat travels with a play-by-e-mail game's saves
      [&] {
        const sPBEMGameData* data = gPBEMData();
        if (!game.playByEmail || !data) return sLoadResult::success();
        // A chat the load could not read goes back as it came, never as an empty one.
        if (data->unreadChat && !data->unreadChat->bytes)
          return sLoadResult::cannotWrite(wformat(
              L"ERROR: the messages of this game (pbem_chat.cbf) could not be read when it was loaded "
              L"(%s): a save now would lose them",
              data->unreadChat->reason));
        return writeOne(folder, L"pbem_chat.cbf",
                        data->unreadChat ? *data->unreadChat->bytes : data->chatBytes());
      },
  };
  for (const Step& step : steps) {
    sLoadResult r = step();
    if (!r) return r;
  }
  return sLoadResult::success();
}

sLoadResult cSaveGameWriter::writeSaveFolder(const fs::path& destination) const {
  return replaceFolder(destination, [this](const fs::path& temp) { return writeAllFiles(temp); });
}

void cSaveGameWriter::tellFinishedSave() {
  std::optional<sLoadResult> r = takeFinishedReplacement();
  if (!r || *r) return;
  const std::wstring text = failureText(*r, inFlightReplacesSave());  // logged by its thread
  tell(text);
  // What was played since is not kept by that save.
  if (cGra* game = gGame()) game->noteChange();
  std::lock_guard<std::mutex> l(g_shownLock);
  g_shownFailure = text;
}

bool cSaveGameWriter::keepUntoldSaveFailure() {
  bool kept = keepUntoldReplacementFailure();
  std::optional<std::wstring> shown;
  {
    // Not held while the dialogs are looked at: a frame tells under the application lock.
    std::lock_guard<std::mutex> l(g_shownLock);
    shown = std::exchange(g_shownFailure, std::nullopt);
  }
  if (shown && gameMessages().textDialogOpen(*shown)) kept = keepNoticeForNextStart(*shown) || kept;
  return kept;
}

sLoadResult cSaveGameWriter::saveInto(const fs::path& root, std::wstring_view name, bool pbem,
                                      bool background) const {
  // A save still being written lands first, and its failure is told before this one's.
  waitForFolderReplacements();
  tellFinishedSave();
  const bool hadSave = holdsSave(root, name);
  sLoadResult r = placeSave(root, name, pbem, background, hadSave);
  if (!r) tellRefusal(r, hadSave);
  if (r && background) inFlightReplacesSave() = hadSave;
  return r;
}

sLoadResult cSaveGameWriter::placeSave(const fs::path& root, std::wstring_view name, bool pbem,
                                       bool background, bool hadSave) const {
  std::wstring reason;
  std::optional<std::wstring> folderName = saveFolderName(name, &reason);
  if (!folderName)
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: the save name \"%s\" is refused: %s", excerpt(name), reason));
  // The folder is looked at before the name is placed in it, so that its trouble is told as its
  // own and never blamed on the name.
  if (std::optional<std::wstring> why = unusableFolder(root))
    return sLoadResult::cannotWrite(wformat(L"ERROR: the %s \"%s\" %s",
                                            pbem ? L"play-by-e-mail saves folder" : L"saves folder",
                                            pathToWide(root), *why));
  std::optional<fs::path> destination = safeChild(root, *folderName);
  if (!destination)
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: the save name \"%s\" is refused: it makes no folder inside %s", excerpt(name),
                pathToWide(root)));
  if (pbem) logLine(L"Saving PBEM game in %s", pathToWide(*destination));
  if (!background) return writeSaveFolder(*destination);
  // Words for a failure that only the end of the process meets: told at the next start.
  return startFolderReplacement(
      *destination, [this](const fs::path& temp) { return writeAllFiles(temp); },
      [hadSave](const sLoadResult& failure) { return failureText(failure, hadSave); });
}

sLoadResult cSaveGameWriter::saveGame(std::wstring_view name, bool autosave) const {
  sLoadResult r = saveInto(savesRoot(), name, false, false);
  // The localised text is filled with the name as typed; the name is only ever an argument.
  if (r && !autosave) tell(formatText("save_game_successfull", std::wstring(name)));
  return r;
}

sLoadResult cSaveGameWriter::savePbemGame(std::wstring_view name) const {
  return saveInto(pbemSavesRoot(), name, true, false);
}

sLoadResult cSaveGameWriter::autosaveInBackground(std::wstring_view name) const {
  return saveInto(savesRoot(), name, false, true);
}

bool cSaveGameWriter::saveExists(std::wstring_view name) const {
  if (!saveFolderName(name)) return false;
  waitForFolderReplacements();  // a first autosave still being written exists
  std::error_code ec;
  fs::create_directories(savesRoot(), ec);
  return holdsSave(savesRoot(), name);
}

}  // namespace vh
