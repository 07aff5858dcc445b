#include "game/save_writer.h"

#include <cerrno>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/userfolder.h"
#include "countries/ai_data.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_files.h"
#include "game/save_read_back.h"
#include "game/untold_notices.h"
#include "units/unit_files.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model_check.h"
#include "world/sea_graph.h"

namespace vh {

namespace fs = std::filesystem;

// The one derivation of where a save goes, which its writing and its failure's telling share.
struct sSavePlace {
  fs::path root;
  std::optional<fs::path> destination;  // none when refusal says why
  bool nameRefused = false;             // the name (or the folder's own) makes no folder's name
  std::wstring refusal;
};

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

// One save as its failure names it to the player: its name as the player gave it, its turn, the
// folder it goes to (when its name makes one) and whether it replaces a save there.
struct sSaveTold {
  std::wstring name;
  int turn = 0;
  fs::path destination;
  bool hadSave = false;
};

// The words of a save's failure the player is told: the log's prefix left out, and a file of the
// hidden folder the save is made in named as the file of the save's own folder.
std::wstring reasonFor(const sLoadResult& r, const fs::path& destination) {
  std::wstring reason = r.message;
  if (reason.starts_with(L"ERROR: ")) reason.erase(0, 7);
  if (destination.empty()) return reason;
  const std::wstring own = pathToWide(destination);
  std::string hiddenName = ".";
  hiddenName += destination.filename().string();
  const std::wstring hidden = pathToWide(destination.parent_path() / hiddenName) + L".new-";
  for (size_t at = reason.find(hidden); at != std::wstring::npos; at = reason.find(hidden, at)) {
    size_t end = at + hidden.size();
    while (end < reason.size() && reason[end] >= L'0' && reason[end] <= L'9') ++end;
    reason.replace(at, end - at, own);
    at += own.size();
  }
  return reason;
}

// What a failed save tells the player on screen: that the previous save is unchanged only where
// there is one; a save put in place whose folder could not be synced has replaced it.
std::wstring failureText(const sLoadResult& r, const sSaveTold& s) {
  const std::wstring reason = reasonFor(r, s.destination);
  if (r.failure == eLoadFailure::Unconfirmed)
    return formatText(s.hadSave ? "save_game_unconfirmed_%s" : "save_game_unconfirmed_no_previous_%s",
                      reason);
  return formatText(s.hadSave ? "save_game_failed_%s" : "save_game_failed_no_previous_%s", reason);
}

// The same for a later start, which no longer knows the game: which save, of which turn.
std::wstring noticeText(const sLoadResult& r, const sSaveTold& s) {
  const std::wstring reason = reasonFor(r, s.destination);
  const char* key = r.failure == eLoadFailure::Unconfirmed ? "save_notice_unconfirmed_%s_%i_%s"
                    : s.hadSave                            ? "save_notice_failed_%s_%i_%s"
                                                           : "save_notice_failed_no_previous_%s_%i_%s";
  return formatText(key, s.name, s.turn, reason);
}

// The failures told on screen whose dialog the player has not closed with its OK, each with the
// words it keeps for the next start, and the save in flight whose outcome nobody took. Told on
// the main thread, read by every end of the process.
struct sUnread {
  fs::path destination;
  std::wstring notice;
};
std::mutex g_toldLock;
std::map<int, sUnread> g_unread;
int g_lastUnread = 0;
std::optional<sSaveTold> g_inFlight;
// A save in the background refused before it was handed over (the end of a human turn that
// starts the computer's turns closes the dialogs open then): told at the next frame.
std::optional<std::pair<sLoadResult, sSaveTold>> g_refusedInBackground;

void tellFailure(const sLoadResult& r, const sSaveTold& s) {
  gameMessages().pushTextDialog(failureText(r, s), L"Save game", 684,
                                cSaveGameWriter::keepUntilRead(noticeText(r, s), s.destination));
}

// A save that landed makes an earlier failure of the same save moot.
void forgetFailuresOf(const fs::path& destination) {
  if (destination.empty()) return;
  std::lock_guard<std::mutex> l(g_toldLock);
  std::erase_if(g_unread, [&](const auto& e) { return e.second.destination == destination; });
}

// The name of a save's folder in its root: the save's name lower-cased, or the name of the
// folder it replaces as that folder has it (ownFolder). Nothing, with the reason, when it makes
// no folder's name; a name starting with '.' is the form of a replacement's hidden folders.
std::optional<std::wstring> folderNameOf(std::wstring_view name, const std::wstring* ownFolder,
                                         std::wstring* reason = nullptr) {
  if (!ownFolder) return saveFolderName(name, reason);
  std::wstring why;
  if (!isSafeName(*ownFolder, &why)) {
    if (reason) *reason = why;
    return std::nullopt;
  }
  if (ownFolder->starts_with(L'.')) {
    if (reason) *reason = L"it starts with '.'";
    return std::nullopt;
  }
  return *ownFolder;
}

// The save of name at its place, as its failure names it.
sSaveTold saveTold(const sSavePlace& place, std::wstring_view name) {
  sSaveTold s;
  s.name = std::wstring(name);
  if (const cGra* g = gGame()) s.turn = g->turn;
  s.destination = place.destination.value_or(fs::path());
  std::error_code ec;
  s.hadSave = !s.destination.empty() && fs::is_directory(s.destination, ec);
  return s;
}

// One file of a save: its bytes (a string, or bytes shared with their owner) written with every
// error checked, and the log lines the game writes for each file of a save.
template <class Bytes>
sLoadResult writeOne(const fs::path& folder, const wchar_t* name, Bytes bytes,
                     const wchar_t* openLine = L"Opening file for writing...") {
  logLine(L"%s", openLine);
  fs::path file = folder / toUtf8(name);
  logLine(L"%s", pathToWide(file));
  sLoadResult r = writeFileChecked(file, std::move(bytes));
  if (!r) {
    logLine(L"Error opening file for writing");
    return r;
  }
  logLine(L"File opened OK");
  return r;
}

// The Info.ini a save's own is based on: base when given; else that of the folder the game was
// loaded from (a scenario copied under another folder keeps its own duration and texts, as it
// was played), its save keys dropped for the save's own; else the named scenario's.
cIniFile infoIniBaseOf(const cGra& game, const fs::path* base) {
  cIniFile ini;
  if (base) {
    ini.load(pathToWide(*base));
    return ini;
  }
  if (!game.loadFolderFormat.empty() &&
      ini.load(pathToWide(resolvePath(folderOfFileFormat(game.loadFolderFormat)) / "Info.ini"))) {
    ini.removeKeysOf("Save");
    return ini;
  }
  std::wstring reason;
  if (std::optional<fs::path> dir =
          scenarioFolder(resolvePath(L"data\\scenarios"), game.scenarioName, &reason))
    ini.load(pathToWide(*dir / "Info.ini"));
  else
    logLine(L"Scenario \"%s\" of the save: %s; Info.ini holds only the save's keys",
            excerpt(game.scenarioName), reason);
  return ini;
}

std::tm localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Where a save of name goes in root: the folder of its name, or ownFolder when given.
sSavePlace savePlaceOf(const fs::path& root, std::wstring_view name, const std::wstring* ownFolder) {
  sSavePlace place{root, std::nullopt, false, {}};
  std::wstring reason;
  const std::optional<std::wstring> folderName = folderNameOf(name, ownFolder, &reason);
  if (!folderName) {
    place.nameRefused = true;
    place.refusal = ownFolder ? wformat(L"ERROR: the folder \"%s\" in %s is refused: %s", excerpt(*ownFolder),
                                        pathToWide(root), reason)
                              : wformat(L"ERROR: the save name \"%s\" is refused: %s", excerpt(name), reason);
    return place;
  }
  place.destination = safeChild(root, *folderName);
  if (!place.destination)
    place.refusal = wformat(L"ERROR: the save name \"%s\" is refused: it makes no folder inside %s",
                            excerpt(name), pathToWide(root));
  return place;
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

namespace {

// What every step of a save writes from, and where.
struct sSaveTarget {
  const fs::path& folder;
  cGra& game;
  const fs::path* infoIniBase;
  std::wstring_view saveName;
};

// A save the game could not read back is not written: a kind the table of limits counts past its
// bound refuses it (play keeps within the table, so only a game grown by other means meets this).
sLoadResult refuseWhatCannotBeReadBack(const cGra& game) {
  std::wstring past = kindPastItsLimit(game);
  if (past.empty() && game.convoys && game.convoys->convoyCount() > limits::kMostConvoys)
    past = wformat(L"%i convoys, more than the %i a game may hold", game.convoys->convoyCount(),
                   limits::kMostConvoys);
  if (!past.empty()) return sLoadResult::cannotWrite(L"ERROR: the game cannot be saved: it holds " + past);
  return sLoadResult::success();
}

// The player's named places: nothing while no map exists.
sLoadResult writePlayerPlaces(const sSaveTarget& to) {
  if (!to.game.map) return sLoadResult::success();
  logLine(L"Saving PlayerDefinedPlaces.txt...");
  sLoadResult r = writeFileChecked(to.folder / "PlayerDefinedPlaces.txt", placesText(to.game.map->places));
  if (!r) logLine(L"Unable to save PlayerDefinedPlaces.txt");
  return r;
}

sLoadResult writeComputerSettings(const sSaveTarget& to) {
  std::vector<const sCountryAiData*> blocks;
  for (const auto& c : to.game.countries) blocks.push_back(&c->aiData);
  return writeOne(to.folder, L"ai_data.csv", writeAiDataBlocks(blocks, gameAiCityAccess()));
}

// The air units, and their spotted levels, for which air_units.csv has no room.
sLoadResult writeAirUnits(const sSaveTarget& to) {
  if (sLoadResult r = writeOne(to.folder, L"air_units.csv", airUnitsText(to.game)); !r) return r;
  return writeOne(to.folder, L"air_spotted.csv", airSpottedText(to.game));
}

// The cities, the sea nodes between them, the cities' supply and convoy marks and their links.
sLoadResult writeCitiesAndSeas(const sSaveTarget& to) {
  const cGra& game = to.game;
  if (sLoadResult r = writeOne(to.folder, L"cities.csv", writeCitiesText(game.cities)); !r) return r;
  if (sLoadResult r = writeOne(to.folder, L"sea_nodes.csv", game.seaGraph.writeNodes()); !r) return r;
  if (sLoadResult r = writeOne(to.folder, L"cities_supply_info.csv",
                               citiesSupplyInfoText(game.cities, game.countries.size()));
      !r)
    return r;
  if (sLoadResult r = writeOne(to.folder, L"cities_convoy_info.csv",
                               citiesConvoyInfoText(game.cities, game.countries.size()));
      !r)
    return r;
  return writeOne(to.folder, L"cities_diagram.csv", game.citiesDiagram.writeLinks());
}

sLoadResult writeCommandersAndConvoys(const sSaveTarget& to) {
  if (sLoadResult r = writeOne(to.folder, L"commanders.csv", commandersText(to.game.commanders)); !r)
    return r;
  return writeOne(to.folder, L"convoys.csv",
                  to.game.convoys ? to.game.convoys->text() : cConvoysManager().text());
}

// countries.csv, then each country's rule constants that differ from the scenario's. Made in
// memory like every other file of the save: the disk is the save thread's. Most countries have
// no constants of their own, and their name makes no file to check.
sLoadResult writeCountries(const sSaveTarget& to) {
  sLoadResult r = writeOne(to.folder, L"countries.csv", countriesText(to.game.countries));
  if (!r) return r;
  // The reason names the key, its value and what is wrong with it.
  auto cannotWriteConsts = [&](const std::wstring& name, std::wstring why) {
    if (why.starts_with(L"ERROR: ")) why.erase(0, 7);
    return sLoadResult::cannotWrite(wformat(L"ERROR: %s: the constants file of %s cannot be written: %s",
                                            pathToWide(to.folder), name, why));
  };
  for (const auto& c : to.game.countries) {
    std::wstring name = c->getDisplayName();
    std::optional<std::string> bytes;
    if (sLoadResult read = c->consts.countryOverridesBytes(name, to.game.consts, bytes); !read)
      return cannotWriteConsts(name, read.message);
    if (!bytes) continue;
    if (!isSafeName(name)) {
      logLine(L"Country name \"%s\" refused as a file name: its consts file is not written", name);
      continue;
    }
    std::optional<fs::path> file = safeChild(to.folder, L"consts_" + name + L".ini");
    if (!file) return cannotWriteConsts(name, L"its name makes no file in the save's folder");
    if (sLoadResult w = writeFileChecked(*file, std::move(*bytes)); !w) return w;
  }
  return r;
}

sLoadResult writeEventFlags(const sSaveTarget& to) {
  logLine(L"Otwieram plik flag do zapisu...");
  sLoadResult r = writeFileChecked(to.folder / "flags.txt", flagsText(to.game.eventFlags));
  logLine(r ? L"Otwarcie OK" : L"Blad otwarcia pliku (nie istnieje?)");
  return r;
}

// The fleets, the land units and the losses of the countries at war.
sLoadResult writeFleetsLandUnitsAndLosses(const sSaveTarget& to) {
  if (sLoadResult r = writeOne(to.folder, L"fleets.csv", fleetsText(to.game.fleets)); !r) return r;
  if (sLoadResult r = writeOne(to.folder, L"land_units.csv", landUnitsText(to.game)); !r) return r;
  return writeOne(to.folder, L"losses.csv", to.game.relations.lossesText());
}

sLoadResult writeMap(const sSaveTarget& to) {
  if (!to.game.map) return sLoadResult::success();
  return writeOne(to.folder, L"map.wim", to.game.map->encode());
}

// Info.ini: the scenario's file with the save's keys.
sLoadResult writeInfoIni(const sSaveTarget& to) {
  cIniFile scenarioIni = infoIniBaseOf(to.game, to.infoIniBase);
  return writeOne(to.folder, L"Info.ini", infoIniText(to.game, scenarioIni, localNow(), to.saveName));
}

// The ships and the relations between the countries.
sLoadResult writeShipsAndRelations(const sSaveTarget& to) {
  if (sLoadResult r = writeOne(to.folder, L"naval_units.csv", navalUnitsText(to.game)); !r) return r;
  return writeOne(to.folder, L"relations.csv", to.game.relations.relationsText());
}

// The land groups of the strategic moves, and the railway groups beside them, so that a reload
// sees the railway links play saw.
sLoadResult writeCityGroups(const sSaveTarget& to) {
  const cStrategicMovesManager& moves = to.game.strategicMoves;
  if (sLoadResult r = writeOne(to.folder, L"topography.csv", moves.writeTopographyFile()); !r) return r;
  return writeOne(to.folder, L"rail_topography.csv",
                  moves.writeTopographyFile(cStrategicMovesManager::eGroups::Rail));
}

// unit_names.csv as it was read, the airship attacks and the hexes seen for a while.
sLoadResult writeNamesAndSightings(const sSaveTarget& to) {
  if (sLoadResult r = writeOne(to.folder, L"unit_names.csv", to.game.unitNamesData); !r) return r;
  if (sLoadResult r = writeOne(to.folder, L"airship_attacks.csv", airshipAttacksText(to.game)); !r) return r;
  return writeOne(to.folder, L"temporary_visible.csv", temporaryVisibleText(to.game));
}

sLoadResult writeFogOfWar(const sSaveTarget& to) {
  if (!to.game.map) return sLoadResult::success();
  sLoadResult r = writeOne(to.folder, L"fow.dat", fogOfWarBytes(*to.game.map),
                           L"Opening file \"fow.dat\" for writing...");
  if (r) logLine(L"File saved OK");
  return r;
}

// The casualties of the computer's countries, the reports and the computer's choices of events.
sLoadResult writeCasualtiesReportsAndChoices(const sSaveTarget& to) {
  const cGra& game = to.game;
  if (sLoadResult r = writeOne(to.folder, L"cmplosses.dat", game.relations.serializeCasualties(),
                               L"Opening file \"cmplosses.dat\" for writing...");
      !r)
    return r;
  if (game.reports)
    if (sLoadResult r = writeOne(to.folder, L"reports.dat", game.reports->fileBytes()); !r) return r;
  return game.autoEvents ? game.autoEvents->saveCsv(to.folder) : sLoadResult::success();
}

// The chat travels with a play-by-e-mail game's saves; one the load could not read goes back as
// it came, never as an empty one.
sLoadResult writePbemChat(const sSaveTarget& to) {
  const sPBEMGameData* data = gPBEMData();
  if (!to.game.playByEmail || !data) return sLoadResult::success();
  if (data->unreadChat && !data->unreadChat->bytes)
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: the messages of this game (pbem_chat.cbf) could not be read when it was loaded "
                L"(%s): a save now would lose them",
                data->unreadChat->reason));
  return writeOne(to.folder, L"pbem_chat.cbf",
                  data->unreadChat ? *data->unreadChat->bytes : data->chatBytes());
}

// The files of a save in the order they are written.
using SaveStep = sLoadResult (*)(const sSaveTarget&);
constexpr SaveStep kSaveSteps[] = {
    writePlayerPlaces,
    writeComputerSettings,
    writeAirUnits,
    writeCitiesAndSeas,
    writeCommandersAndConvoys,
    writeCountries,
    writeEventFlags,
    writeFleetsLandUnitsAndLosses,
    writeMap,
    writeInfoIni,
    writeShipsAndRelations,
    writeCityGroups,
    writeNamesAndSightings,
    writeFogOfWar,
    writeCasualtiesReportsAndChoices,
    writePbemChat,
};

}  // namespace

sLoadResult cSaveGameWriter::writeAllFiles(const fs::path& folder, const fs::path* infoIniBase,
                                           std::wstring_view saveName) const {
  cGra* game = gGame();
  if (!game) return sLoadResult::cannotWrite(L"ERROR: there is no game to save");
  if (sLoadResult r = refuseWhatCannotBeReadBack(*game); !r) return r;
  const sSaveTarget to{folder, *game, infoIniBase, saveName};
  for (SaveStep step : kSaveSteps)
    if (sLoadResult r = step(to); !r) return r;
  return sLoadResult::success();
}

namespace {
// The save just written, read back by the game's own loader as a load of it would read it, before
// it replaces the last one.
FolderStep readBackAs(const cGra* game) {
  if (!cSaveGameWriter::readsSavesBack()) return {};
  const eLoadMode mode = game && game->playByEmail ? LM_PBEM_SAVE : LM_SAVED_GAME;
  return [mode](const fs::path& temp) { return readSaveBack(temp, mode); };
}
}  // namespace

sLoadResult cSaveGameWriter::writeSaveFolder(const fs::path& destination, std::wstring_view saveName) const {
  return replaceFolder(
      destination, [this, saveName](const fs::path& temp) { return writeAllFiles(temp, nullptr, saveName); },
      readBackAs(gGame()));
}

bool& cSaveGameWriter::readsSavesBack() {
  static bool on = true;
  return on;
}

void cSaveGameWriter::tellFinishedSave() {
  std::optional<std::pair<sLoadResult, sSaveTold>> refused;
  {
    std::lock_guard<std::mutex> l(g_toldLock);
    refused = std::exchange(g_refusedInBackground, std::nullopt);
  }
  if (refused) tellFailure(refused->first, refused->second);
  std::optional<sLoadResult> r = takeFinishedReplacement();
  if (!r) return;
  std::optional<sSaveTold> s;
  {
    std::lock_guard<std::mutex> l(g_toldLock);
    s = std::exchange(g_inFlight, std::nullopt);
  }
  if (!s) return;
  if (r->ok()) {
    forgetFailuresOf(s->destination);
    return;
  }
  tellFailure(*r, *s);  // logged by its thread
  // What was played since is not kept by that save.
  if (cGra* game = gGame()) game->noteChange();
}

bool cSaveGameWriter::keepUntoldSaveFailure() {
  waitForFolderReplacements();
  const std::optional<sLoadResult> r = takeFinishedReplacement();
  std::vector<std::wstring> notices;
  {
    std::lock_guard<std::mutex> l(g_toldLock);
    std::optional<sSaveTold> s = std::exchange(g_inFlight, std::nullopt);
    if (r && r->ok() && s)
      std::erase_if(g_unread, [&](const auto& e) { return e.second.destination == s->destination; });
    for (const auto& e : g_unread) notices.push_back(e.second.notice);
    g_unread.clear();
    if (r && !r->ok() && s) notices.push_back(noticeText(*r, *s));
    if (g_refusedInBackground)
      notices.push_back(noticeText(g_refusedInBackground->first, g_refusedInBackground->second));
    g_refusedInBackground.reset();
  }
  if (notices.empty()) return false;
  return keepNoticesForNextStart(notices);
}

std::function<void()> cSaveGameWriter::keepUntilRead(std::wstring notice, const fs::path& folder) {
  int id = 0;
  {
    std::lock_guard<std::mutex> l(g_toldLock);
    id = ++g_lastUnread;
    g_unread[id] = {folder, std::move(notice)};
  }
  return [id] {
    std::lock_guard<std::mutex> l(g_toldLock);
    g_unread.erase(id);
  };
}

std::wstring cSaveGameWriter::failureReason(const sLoadResult& r, const fs::path& folder) {
  return reasonFor(r, folder);
}

const char* cSaveGameWriter::adviceKey(int systemError) {
  switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "save_advice_disk_full";
    case EROFS:
      return "save_advice_read_only_disk";
    case EACCES:
    case EPERM:
      return "save_advice_not_writable";
    case EIO:
      return "save_advice_disk_error";
    default:
      return "save_advice_other";
  }
}

sLoadResult cSaveGameWriter::saveInto(const fs::path& root, std::wstring_view name, bool pbem,
                                      bool background, bool tell, const std::wstring* ownFolder) const {
  // A save still being written lands first, and its failure is told before this one's.
  waitForFolderReplacements();
  tellFinishedSave();
  const sSavePlace place = savePlaceOf(root, name, ownFolder);
  const sSaveTold told = saveTold(place, name);
  sLoadResult r = placeSave(place, name, pbem, background);
  if (!r) {
    logFailure(r);
    if (tell && background) {
      std::lock_guard<std::mutex> l(g_toldLock);
      g_refusedInBackground.emplace(r, told);
    } else if (tell) {
      tellFailure(r, told);
    }
  } else if (background) {
    std::lock_guard<std::mutex> l(g_toldLock);
    g_inFlight = told;
  } else {
    forgetFailuresOf(told.destination);
  }
  return r;
}

sLoadResult cSaveGameWriter::placeSave(const sSavePlace& place, std::wstring_view name, bool pbem,
                                       bool background) const {
  if (place.nameRefused) return sLoadResult::cannotWrite(place.refusal);
  // The folder is looked at before the name is placed in it, so that its trouble is told as its
  // own and never blamed on the name.
  int systemError = 0;
  if (std::optional<std::wstring> why = unusableFolder(place.root, &systemError)) {
    sLoadResult r = sLoadResult::cannotWrite(wformat(L"ERROR: the %s \"%s\" %s",
                                                     pbem ? L"play-by-e-mail saves folder" : L"saves folder",
                                                     pathToWide(place.root), *why));
    r.systemError = systemError;
    return r;
  }
  if (!place.destination) return sLoadResult::cannotWrite(place.refusal);
  const fs::path& destination = *place.destination;
  if (pbem) logLine(L"Saving PBEM game in %s", pathToWide(destination));
  if (!background) return writeSaveFolder(destination, name);
  return startFolderReplacement(
      destination,
      [this, typed = std::wstring(name)](const fs::path& temp) {
        return writeAllFiles(temp, nullptr, typed);
      },
      readBackAs(gGame()));
}

sLoadResult cSaveGameWriter::saveGame(std::wstring_view name, bool autosave) const {
  sLoadResult r = saveInto(savesRoot(), name, false, false, true);
  // The localised text is filled with the name as typed; the name is only ever an argument.
  if (r && !autosave) tell(formatText("save_game_successfull", std::wstring(name)));
  return r;
}

sLoadResult cSaveGameWriter::savePbemGame(std::wstring_view name, bool tell) const {
  return saveInto(pbemSavesRoot(), name, true, false, tell);
}

sLoadResult cSaveGameWriter::savePbemGameIn(const fs::path& folder, std::wstring_view name, bool tell) const {
  const std::wstring own = pathToWide(folder.filename());
  return saveInto(folder.parent_path(), name, true, false, tell, &own);
}

sLoadResult cSaveGameWriter::autosaveInBackground(std::wstring_view name) const {
  return saveInto(savesRoot(), name, false, true, true);
}

bool cSaveGameWriter::saveExists(std::wstring_view name) const {
  if (!saveFolderName(name)) return false;
  waitForFolderReplacements();  // a first autosave still being written exists
  std::error_code ec;
  fs::create_directories(savesRoot(), ec);
  return holdsSave(savesRoot(), name);
}

std::optional<std::wstring> cSaveGameWriter::existingSave(std::wstring_view name) const {
  if (!saveExists(name)) return std::nullopt;
  const std::wstring folderName = *saveFolderName(name);
  cIniFile info;
  if (std::optional<fs::path> folder = safeChild(savesRoot(), folderName))
    info.load(pathToWide(*folder / "Info.ini"));
  return savedGameName(info, folderName);
}

std::optional<std::wstring> cSaveGameWriter::pbemGameReplaced(std::wstring_view name, const fs::path& root,
                                                              const fs::path& repoFile) {
  std::error_code ec;
  if (std::optional<std::wstring> folderName = saveFolderName(name))
    if (std::optional<fs::path> folder = safeChild(root, *folderName);
        folder && fs::is_regular_file(*folder / "Info.ini", ec)) {
      cIniFile info;
      info.load(pathToWide(*folder / "Info.ini"));
      return info.getWString("Save/PBEMGameName", name);
    }
  if (!repoNameRefusal(name) && findPbemRepoValue(repoFile, pbemRepoKey(name))) return std::wstring(name);
  return std::nullopt;
}

}  // namespace vh
