#include "base/settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "base/ini_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/userfolder.h"

namespace vh {

const std::array<sDelayRow, DELAY_COUNT> kDelayTable = {{
    {"Delay/ControlHint", "delay_control_hint", 164},
    {"Delay/AICombatResult", "delay_ai_combat_result", 167},
    {"Delay/HumanCombatResult", "delay_human_combat_result", 170},
    {"Delay/HumanDeployAfter", "delay_human_deploy_after", 173},
    {"Delay/HumanReconAfter", "delay_human_recon_after", 176},
    {"Delay/AIMoveBefore", "delay_ai_move_before", 118},
    {"Delay/AIMoveBetween", "delay_ai_move_between", 121},
    {"Delay/AIMoveAfter", "delay_ai_move_after", 124},
    {"Delay/AICombatBefore", "delay_ai_combat_before", 127},
    {"Delay/AICombatAfter", "delay_ai_combat_after", 130},
    {"Delay/AIDeployBefore", "delay_ai_deploy_before", 133},
    {"Delay/AIDeployAfter", "delay_ai_deploy_after", 136},
    {"Delay/AIReplacementBefore", "delay_ai_replacement_before", 139},
    {"Delay/AIReplacementAfter", "delay_ai_replacement_after", 142},
    {"Delay/HumanMoveBetween", "delay_human_move_between", 145},
}};

// Never destroyed: late threads and static destructors may still read them.
sSettings& settings() {
  static sSettings* s = new sSettings();
  return *s;
}
cIniFile& settingsStore() {
  static cIniFile* store = new cIniFile();
  return *store;
}

unsigned framePauseForLimit(int fpsLimit) {
  return fpsLimit >= 1 ? 1000u / static_cast<unsigned>(fpsLimit) : 0u;
}

uint32_t packBorderColor(int a, int r, int g, int b) {
  // Unsigned arithmetic: a channel above 255 spills into the next one, never overflows.
  return ((static_cast<uint32_t>(a) * 256u + static_cast<uint32_t>(r)) * 256u + static_cast<uint32_t>(g)) *
             256u +
         static_cast<uint32_t>(b);
}

namespace {

namespace fs = std::filesystem;

std::optional<sSettingsRefusal>& refusalToTell() {
  static auto* refusal = new std::optional<sSettingsRefusal>();  // never destroyed, as the values
  return *refusal;
}

// Settings.ini missing from the user data folder: the working folder's copy, when there is one.
void copyTemplateSettings(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(resolveIn(folder, L"Settings.ini"), ec))) return;
  const fs::path source = resolvePath(L".\\Settings.ini");
  if (!fs::exists(source, ec)) return;
  std::wstring why;
  const std::optional<std::string> bytes = readWholeFile(source, &why);
  if (!bytes)
    logLine(L"Copying Settings.ini to %s failed: %s", pathToWide(folder), why);
  else if (!writeFileReplacing(folder / "Settings.ini", *bytes))
    logLine(L"Copying Settings.ini to %s failed: it cannot be written", pathToWide(folder));
}

// The refused file under the first free name beside it ("Settings.refused.ini", then with a
// number), never over another file; nothing when it cannot be moved.
std::optional<fs::path> moveAside(const fs::path& file) {
  for (int n = 1; n < 100; ++n) {
    const fs::path to = file.parent_path() / (n == 1 ? std::string("Settings.refused.ini")
                                                     : "Settings.refused." + std::to_string(n) + ".ini");
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) continue;
    fs::rename(file, to, ec);
    if (!ec) return to;
    logLine(L"%s could not be moved to %s: %S", pathToWide(file), pathToWide(to), ec.message());
    return std::nullopt;
  }
  return std::nullopt;
}

// The user's settings file. A link (a dotfiles checkout) stands for its target, a regular file:
// that is read, and written in place by the preferences' save (a fresh file renamed over it in
// its own folder), so the link stays and the settings stay where the user keeps them. A link to
// nothing or to no regular file is the file itself, refused and moved aside as any.
fs::path settingsFileIn(const fs::path& folder) {
  fs::path file = resolveIn(folder, L"Settings.ini");
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
  fs::path target = fs::canonical(file, ec);
  if (ec || !fs::is_regular_file(fs::status(target, ec))) return file;
  logLine(L"Settings.ini is a link to %s: the settings are read and saved there", pathToWide(target));
  return target;
}

// A refusal in the player's words: the log's prefix left out.
std::wstring refusalWords(std::wstring message) {
  for (std::wstring_view prefix : {L"ERROR: INI file ", L"ERROR: "})
    if (message.starts_with(prefix)) {
      message.erase(0, prefix.size());
      break;
    }
  return message;
}

}  // namespace

std::optional<sSettingsRefusal> takeSettingsRefusal() { return std::exchange(refusalToTell(), std::nullopt); }

void loadSettings() {
  logLine(L"Loading settings...");
  {
    cIniFile core(L".\\CoreSettings.ini");
    if (core.loaded) setSavesInPersonalDocuments(core.getBool("Main/SavesInPersonalDocuments", true));
  }
  const fs::path folder = getUserDataFolder();
  copyTemplateSettings(folder);

  cIniFile& store = settingsStore();
  sSettings& s = settings();
  refusalToTell().reset();
  const std::wstring path = pathToWide(settingsFileIn(folder));
  if (!store.load(path)) {
    const fs::path file = resolvePath(store.fileName);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) {
      // The player's file is kept whole beside, and the game starts as if it were missing, so
      // that the preferences set from now on are saved; left in place when it cannot be moved.
      sSettingsRefusal refusal{
          pathToWide(file),
          store.refusal().ok() ? unreadableFileText(file) : refusalWords(store.refusal().message), L""};
      if (std::optional<fs::path> kept = moveAside(file)) {
        refusal.keptAs = pathToWide(*kept);
        logLine(L"Settings.ini refused, kept as %s; using the default settings", refusal.keptAs);
        copyTemplateSettings(folder);
        if (!store.load(path)) {
          store = cIniFile();
          store.fileName = path;
          store.loaded = true;
        }
      } else {
        logLine(L"Settings.ini refused and left as it is; using the default settings, which are not saved");
      }
      refusalToTell() = std::move(refusal);
    } else {
      // Missing from both folders: go on with the defaults, which the next save writes.
      logLine(L"Settings.ini not found; using the default settings");
      store.loaded = true;
    }
  }

  s.screenWidth = store.getInt("Main/ResolutionX", 1024);
  s.screenHeight = store.getInt("Main/ResolutionY", 768);
  s.windowed = !store.getBool("Main/Fullscreen", false);
  stringBase().setLanguage(L"ENG");  // no setting chooses the language
  s.framePauseMs = framePauseForLimit(store.getInt("Main/FPSLimit", 0));
  s.showUnits = store.getBool("UnitsDisplay/ShowUnit", true);
  s.showUnitNames = store.getBool("UnitsDisplay/ShowName", true);
  s.unitsSkin = store.getWString("UnitsDisplay/Skin", L"Counters");
  s.dynamicAppearance = store.getBool("UnitsDisplay/DynamicAppearance", true);
  s.mapSkin = store.getWString("MapDisplay/Skin", L"Normal");
  s.mapZoom = static_cast<float>(store.getInt("MapDisplay/Zoom", 100)) / 100.0f;
  s.showGrid = store.getBool("MapDisplay/ShowGrid", true);
  s.showCityNames = store.getBool("MapDisplay/ShowCityName", true);
  s.showApLeft = store.getBool("MapDisplay/ShowAPLeft", true);
  s.showWeather = store.getBool("MapDisplay/ShowWeather", true);
  s.showSeaZoneNames = store.getBool("MapDisplay/ShowSeaZoneName", true);
  s.ownershipMode = store.getInt("MapDisplay/OwnershipMode", 0);
  s.mapMode = std::min(store.getInt("MapDisplay/Mode", 0), 2);
  s.showFlyingLettersAI = store.getBool("MapDisplay/ShowFlyingLettersAI", true);
  s.showAirSuperiority = store.getBool("MapDisplay/ShowAirSuperiority", false);
  s.borderMode = store.getInt("Border/Mode", 0);
  s.showSeaZonesBorders = store.getBool("Border/ShowSeaZonesBorders", true);
  int a = store.getInt("Border/ColorA", 255);
  int r = store.getInt("Border/ColorR", 255);
  int g = store.getInt("Border/ColorG", 255);
  int b = store.getInt("Border/ColorB", 255);
  s.borderColor = packBorderColor(a, r, g, b);
  s.hideFleetPopup = store.getBool("InterfaceSettings/Hidefleetpopup", false);
  s.fogOfWar = std::clamp(store.getInt("Gameplay/FogOfWar", 0), 0, kMaxFogOfWarRange);
  s.reportEventsDescription = store.getBool("Gameplay/ReportEventsDescription", false);
  s.developerConsole = store.getBool("Gameplay/DeveloperConsole", false);
  s.advancedRecon = store.getBool("Gameplay/AdvancedRecon", false);
  s.autoShowingPanels = store.getBool("Gameplay/AutoShowingPanels", true);
  s.showFow = store.getBool("Gameplay/ShowFOW", true);
  s.showAlliesActions = store.getBool("Gameplay/ShowAlliesActions", true);
  s.showAlliesNavalActions = store.getBool("Gameplay/ShowAlliesNavalActions", true);
  s.autoConvoys = store.getBool("Gameplay/AutoConvoys", false);
  s.autoSeaBattle = store.getBool("Gameplay/AutoSeaBattle", false);
  s.minimapOwnershipMode = store.getInt("MinimapDisplay/OwnershipMode", 0);
  s.skipEndTurnConfirmation = !store.getBool("InterfaceSettings/ConfirmEndTurn", true);
  s.seaBattleTimeout = std::clamp(store.getInt("InterfaceSettings/SeaBattleTimeout", 2), 0, 20);
  s.musicVolume = static_cast<float>(std::clamp(store.getInt("Audio/MusicVolume", 100), 0, 100)) / 100.0f;
  s.sfxVolume = static_cast<float>(std::clamp(store.getInt("Audio/SFXVolume", 100), 0, 100)) / 100.0f;
  for (int i = 0; i < DELAY_COUNT; ++i) {
    const bool withWait = i == DELAY_AI_COMBAT_RESULT || i == DELAY_HUMAN_COMBAT_RESULT;
    s.delays[i] = std::clamp(static_cast<float>(store.getInt(kDelayTable[i].iniKey, 1000)),
                             withWait ? -1000.0f : 0.0f, kMaxDelayMs);
  }
  s.showLossesInMen = store.getBool("InterfaceSettings/ShowLossesInMen", false);
}

bool saveMapZoomSetting() {
  // Rounded up, but a zoom read from a whole number keeps it: 0.6f * 100 is 60.000002, whose
  // ceiling would creep up by one at every save.
  const float factor = settings().mapZoom.load();
  float scaled = std::ceil(factor * 100.0f);
  const float nearest = std::round(factor * 100.0f);
  if (static_cast<float>(nearest) / 100.0f == factor) scaled = nearest;
  int zoom = 0;
  if (std::isnan(scaled))
    zoom = 100;
  else if (scaled >= static_cast<float>(std::numeric_limits<int>::max()))
    zoom = std::numeric_limits<int>::max();
  else if (scaled <= static_cast<float>(std::numeric_limits<int>::min()))
    zoom = std::numeric_limits<int>::min();
  else
    zoom = static_cast<int>(scaled);
  settingsStore().setInt("MapDisplay/Zoom", zoom);
  return settingsStore().save();
}

float getDelay(eDelay which) {
  if (which < 0 || which >= DELAY_COUNT) return 0.0f;
  return settings().delays[which].load(std::memory_order_relaxed);
}

void setDelay(eDelay which, float milliseconds) {
  if (which < 0 || which >= DELAY_COUNT) return;
  settings().delays[which].store(milliseconds, std::memory_order_relaxed);
}

void resetSettings() {
  sSettings& s = settings();
  s.screenWidth = 0;
  s.screenHeight = 0;
  s.windowed = false;
  s.framePauseMs = 0;
  s.showUnits = true;
  s.showUnitNames = true;
  s.unitsSkin.clear();
  s.dynamicAppearance = true;
  s.mapSkin.clear();
  s.mapZoom = 1.0f;
  s.showGrid = true;
  s.showCityNames = false;
  s.showApLeft = false;
  s.showWeather = false;
  s.showSeaZoneNames = false;
  s.ownershipMode = 0;
  s.mapMode = 0;
  s.showFlyingLettersAI = true;
  s.showAirSuperiority = true;
  s.borderMode = 2;
  s.showSeaZonesBorders = true;
  s.borderColor = 0xFFFFFFFFu;
  s.hideFleetPopup = false;
  s.fogOfWar = 3;
  s.reportEventsDescription = false;
  s.developerConsole = false;
  s.advancedRecon = false;
  s.autoShowingPanels = true;
  s.showFow = true;
  s.showAlliesActions = true;
  s.showAlliesNavalActions = true;
  s.autoConvoys = false;
  s.autoSeaBattle = false;
  s.minimapOwnershipMode = 0;
  s.skipEndTurnConfirmation = false;
  s.seaBattleTimeout = 2;
  s.musicVolume = 0.0f;
  s.sfxVolume = 0.0f;
  for (auto& d : s.delays) d = 0.0f;
  s.showLossesInMen = true;
  s.secondHexDisplay = false;
  settingsStore() = cIniFile();
  refusalToTell().reset();
  setSavesInPersonalDocuments(true);
}

}  // namespace vh
