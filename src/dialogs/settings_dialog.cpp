/*
 * Builds the settings dialog, applies a change as soon as a control reports it, and saves the
 * settings when OK is pressed. The constructor reads the settings object and the settings store to
 * fill the controls; onGuiEvent writes the new value back to both and redraws the value texts. The
 * screen size and window mode differ: they go to the store alone, wait for the next start, and
 * raise restartNeeded while they differ from the running screen. The free functions in between
 * work out which resolutions to offer. Rows of the lists and boxes refer to displayModes and to
 * static name vectors, so those must not change while the rows are in use.
 */
#include "dialogs/settings_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "base/format.h"
#include "base/helpers.h"
#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/panel.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/controls.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "gui/texture_slot.h"
#include "menus/main_menu.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/messages.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// The back buffer the game draws into now.
plat::Size runningScreen() {
  // Without a device there is no back buffer to measure, so the configured size stands in for it.
  const sSettings& s = settings();
  return plat::hasDevice() ? plat::backBufferSize() : plat::Size{s.screenWidth, s.screenHeight};
}

// The screen Settings.ini holds: what the next start takes.
struct sStoredScreen {
  int width = 0, height = 0;
  bool windowed = true;
};
// A key that is not stored falls back to the running value, so an untouched store describes the
// running screen. The store keeps full screen while the struct keeps windowed, hence the two
// negations: running windowed with no key gives the fallback false for full screen, which comes
// back as windowed true.
sStoredScreen storedScreen() {
  cIniFile& store = settingsStore();
  const plat::Size running = runningScreen();
  return {store.getInt("Main/ResolutionX", running.width), store.getInt("Main/ResolutionY", running.height),
          !store.getBool("Main/Fullscreen", !settings().windowed.load())};
}

class cNoMusicVolume final : public iMusicVolume {
 public:
  void setMusicVolume(float) override {}
};

const wchar_t* settingsText(const char* key) { return stringBase().getText(key); }

// The stack takes ownership, so callers pass a freshly allocated dialog and do not delete it.
void push(cDialog* dialog) { dialogStack().pushDialog(dialog, 0); }

// The check boxes whose state is one setting and its key ("same key").
struct sCheckRow {
  // The layout's control id, which is also the id that onGuiEvent receives.
  int id;
  const char* textKey;
  const char* hintKey;  // null: no hint
  // A pointer to member lets one loop read or write whichever setting the row names.
  std::atomic<bool> sSettings::*value;
  const char* iniKey;
  // The ini key holds the state of the box, not of the setting. For box 161 a tick stores true
  // under ConfirmEndTurn but sets skipEndTurnConfirmation to (true != true), which is false.
  bool inverted;  // the setting holds the opposite of the box
};
// Rows are found by id, so their order does not matter. The id must lie in the id range of the tab
// it belongs to (see the addTab calls in the constructor), otherwise the box is not hidden
// together with that tab's other controls.
constexpr sCheckRow kChecks[] = {
    {149, "pref_units_show_allies_actions", "pref_units_show_allies_actions_hint",
     &sSettings::showAlliesActions, "Gameplay/ShowAlliesActions", false},
    {151, "pref_units_show_allies_naval_actions", "pref_units_show_allies_naval_actions_hint",
     &sSettings::showAlliesNavalActions, "Gameplay/ShowAlliesNavalActions", false},
    {152, "pref_auto_set_convoys", "pref_units_auto_set_convoys_hint", &sSettings::autoConvoys,
     "Gameplay/AutoConvoys", false},
    {153, "pref_show_fow", "pref_show_fow_hint", &sSettings::showFow, "Gameplay/ShowFOW", false},
    {150, "pref_reports_events_description", "pref_reports_events_description_hint",
     &sSettings::reportEventsDescription, "Gameplay/ReportEventsDescription", false},
    {154, "pref_auto_sea_battle", "pref_auto_sea_battle_hint", &sSettings::autoSeaBattle,
     "Gameplay/AutoSeaBattle", false},
    {92, "pref_units_dynamic_display", nullptr, &sSettings::dynamicAppearance,
     "UnitsDisplay/DynamicAppearance", false},
    {95, "pref_show_unit_name", nullptr, &sSettings::showUnitNames, "UnitsDisplay/ShowName", false},
    {115, "pref_advanced_recon", "pref_advanced_recon_hint", &sSettings::advancedRecon,
     "Gameplay/AdvancedRecon", false},
    {177, "pref_autoshowing_info_panels", "pref_autoshowing_info_panels_hint", &sSettings::autoShowingPanels,
     "Gameplay/AutoShowingPanels", false},
    {178, "pref_hide_fleet_popup", "pref_hide_fleet_popup_hint", &sSettings::hideFleetPopup,
     "InterfaceSettings/Hidefleetpopup", false},
    {161, "pref_show_end_turn_confirm", nullptr, &sSettings::skipEndTurnConfirmation,
     "InterfaceSettings/ConfirmEndTurn", true},
    {99, "pref_show_grid", nullptr, &sSettings::showGrid, "MapDisplay/ShowGrid", false},
    {101, "pref_show_city_names", nullptr, &sSettings::showCityNames, "MapDisplay/ShowCityName", false},
    {102, "pref_show_sea_zones_names", nullptr, &sSettings::showSeaZoneNames, "MapDisplay/ShowSeaZoneName",
     false},
    {103, "pref_show_ap_left", nullptr, &sSettings::showApLeft, "MapDisplay/ShowAPLeft", false},
    {100, "pref_show_weather", nullptr, &sSettings::showWeather, "MapDisplay/ShowWeather", false},
};

// Pairs of position and frame limit, where 0 means no limit. The position picks the text in
// kFpsKeys and is passed to the box as the selected index, so the pairs must stay in counting
// order and both arrays must have the same length.
constexpr int kFpsChoices[][2] = {{0, 0}, {1, 25}, {2, 30}, {3, 60}};
constexpr const char* kFpsKeys[] = {"fps_no_limit", "fps_25", "fps_30", "fps_60"};
// This id belongs to the info panel's dialog, not to this one; check box 152 switches the control
// on and off.
constexpr int kInfoPanelConvoys = 341;

// The cast yields null both for a missing id and for a control of another kind, so callers test
// the result. The two helpers below work the same way.
CDXUTSlider* settingsSlider(CDXUTDialog& d, int id) {
  return dynamic_cast<CDXUTSlider*>(d.getControlById(id));
}
CDXUTCheckBox* checkOf(CDXUTDialog& d, int id) { return dynamic_cast<CDXUTCheckBox*>(d.getControlById(id)); }
CDXUTComboBox* comboOf(CDXUTDialog& d, int id) { return dynamic_cast<CDXUTComboBox*>(d.getControlById(id)); }

// A label, a value text and a slider: the slider's id, the label's id - 2, the value's id - 1.
// The labels of the long delay names use the condensed font so the row keeps its columns.
constexpr unsigned kCondensedFont = 5;

// The layout must hold three neighbouring ids: for a slider with id 100 the label would be 98 and
// the value text 99.
void addSliderRow(CDXUTDialog& d, int sliderId, const wchar_t* label, int min, int max, int value) {
  d.addStaticFromLayout(sliderId - 2, label);
  if (CDXUTControl* l = d.getControlById(sliderId - 2))
    if (sElement* e = l->getElement(0)) e->font = kCondensedFont;
  // Left empty here, because refreshValueTexts fills the value texts once the rows exist.
  d.addStaticFromLayout(sliderId - 1, L"");
  d.addSliderFromLayout(sliderId, min, max, value);
}

// Rounds up because the constructor turns a volume into a slider step with floor. A step is five
// percent, so an excess below one percent stays in the same step, while rounding down could slip
// into the step before. Step 10 of 20 is 0.5 and is stored as 50.
int storedPercent(float volume) { return static_cast<int>(std::ceil(volume * 100.0f)); }

// The skin folders of a kind: "data\gfx\[UnitsSkin]Name" lists "Name", in name order.
std::vector<std::wstring> skinNames(std::wstring_view prefix) {
  std::vector<std::wstring> names;
  std::error_code ec;
  // The error code versions are used, so a missing folder or a failed step ends the loop without
  // an exception and the names found so far are returned.
  for (fs::directory_iterator it(resolvePath(L"data\\gfx"), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // The separate error code keeps a failed query of one entry from ending the whole loop, which
    // tests ec.
    if (!it->is_directory(typeEc)) continue;
    const std::wstring name = fromUtf8(it->path().filename().string());
    // The prefix is compared without regard to case, and a folder named by the prefix alone is
    // skipped since it leaves no name. "[UnitsSkin]" has 11 characters, so "[UnitsSkin]Name"
    // passes and leaves "Name".
    if (name.size() <= prefix.size() || !equalsNoCase(name.substr(0, prefix.size()), prefix)) continue;
    names.push_back(name.substr(prefix.size()));
  }
  // A directory iterator promises no order, so the names are sorted for a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

void fillSkinList(CDXUTDialog& d, int id, const std::vector<std::wstring>& names, const std::wstring& current,
                  std::vector<std::wstring>& keep) {
  CDXUTListBox* list = listBoxOf(d, id);
  if (!list) return;
  // The rows store addresses of strings in keep, so the vector is filled completely before the
  // first row is added. Growing or reassigning it while the rows are in use would leave them with
  // dangling pointers.
  keep = names;
  for (size_t i = 0; i < keep.size(); ++i) {
    list->addItem(cellText(keep[i]).c_str(), &keep[i]);
    if (equalsNoCase(keep[i], current)) list->selectItem(static_cast<int>(i), false);
  }
}

// Points into the name vector behind the list, so the result is valid only until that vector is
// changed. It is null when no row is selected.
const std::wstring* selectedSkin(CDXUTDialog& d, int id) {
  CDXUTListBox* list = listBoxOf(d, id);
  const int row = list ? list->getSelectedIndex() : -1;
  sListBoxItem* item = row >= 0 ? list->getItem(row) : nullptr;
  return item ? static_cast<const std::wstring*>(item->data) : nullptr;
}

// The test that displayResolutions hands to offeredResolutions: a size without its own layout file
// is not offered.
bool layoutFileExists(int width, int height) { return fileExists(guiLayoutFileName(width, height)); }

// Static storage lets the strings outlive the dialog whose list rows point at them.
std::vector<std::wstring>& unitsSkinNames() {
  static std::vector<std::wstring> names;
  return names;
}
std::vector<std::wstring>& mapSkinNames() {
  static std::vector<std::wstring> names;
  return names;
}

}  // namespace

VH_DEFINE_SERVICE(iMusicVolume, musicVolume, cNoMusicVolume)

std::vector<sResolution> cDialogUstawien::displayModes;

namespace {
// "Default" and the 147 colour keywords, in the order the box lists them.
constexpr sBorderColour kBorderColourTable[] = {
    {0xFFF5A52C, L"Default"},
    {0xFFF0F8FF, L"AliceBlue "},
    {0xFFFAEBD7, L"AntiqueWhite "},
    {0xFF00FFFF, L"Aqua "},
    {0xFF7FFFD4, L"Aquamarine "},
    {0xFFF0FFFF, L"Azure "},
    {0xFFF5F5DC, L"Beige "},
    {0xFFFFE4C4, L"Bisque "},
    {0xFF000000, L"Black "},
    {0xFFFFEBCD, L"BlanchedAlmond "},
    {0xFF0000FF, L"Blue "},
    {0xFF8A2BE2, L"BlueViolet "},
    {0xFFA52A2A, L"Brown "},
    {0xFFDEB887, L"BurlyWood "},
    {0xFF5F9EA0, L"CadetBlue "},
    {0xFF7FFF00, L"Chartreuse "},
    {0xFFD2691E, L"Chocolate "},
    {0xFFFF7F50, L"Coral "},
    {0xFF6495ED, L"CornflowerBlue "},
    {0xFFFFF8DC, L"Cornsilk "},
    {0xFFDC143C, L"Crimson "},
    {0xFF00FFFF, L"Cyan "},
    {0xFF00008B, L"DarkBlue "},
    {0xFF008B8B, L"DarkCyan "},
    {0xFFB8860B, L"DarkGoldenRod "},
    {0xFFA9A9A9, L"DarkGray "},
    {0xFFA9A9A9, L"DarkGrey "},
    {0xFF006400, L"DarkGreen "},
    {0xFFBDB76B, L"DarkKhaki "},
    {0xFF8B008B, L"DarkMagenta "},
    {0xFF556B2F, L"DarkOliveGreen "},
    {0xFFFF8C00, L"Darkorange "},
    {0xFF9932CC, L"DarkOrchid "},
    {0xFF8B0000, L"DarkRed "},
    {0xFFE9967A, L"DarkSalmon "},
    {0xFF8FBC8F, L"DarkSeaGreen "},
    {0xFF483D8B, L"DarkSlateBlue "},
    {0xFF2F4F4F, L"DarkSlateGray "},
    {0xFF2F4F4F, L"DarkSlateGrey "},
    {0xFF00CED1, L"DarkTurquoise "},
    {0xFF9400D3, L"DarkViolet "},
    {0xFFFF1493, L"DeepPink "},
    {0xFF00BFFF, L"DeepSkyBlue "},
    {0xFF696969, L"DimGray "},
    {0xFF696969, L"DimGrey "},
    {0xFF1E90FF, L"DodgerBlue "},
    {0xFFB22222, L"FireBrick "},
    {0xFFFFFAF0, L"FloralWhite "},
    {0xFF228B22, L"ForestGreen "},
    {0xFFFF00FF, L"Fuchsia "},
    {0xFFDCDCDC, L"Gainsboro "},
    {0xFFF8F8FF, L"GhostWhite "},
    {0xFFFFD700, L"Gold "},
    {0xFFDAA520, L"GoldenRod "},
    {0xFF808080, L"Gray "},
    {0xFF808080, L"Grey "},
    {0xFF008000, L"Green "},
    {0xFFADFF2F, L"GreenYellow "},
    {0xFFF0FFF0, L"HoneyDew "},
    {0xFFFF69B4, L"HotPink "},
    {0xFFCD5C5C, L"IndianRed "},
    {0xFF4B0082, L"Indigo "},
    {0xFFFFFFF0, L"Ivory "},
    {0xFFF0E68C, L"Khaki "},
    {0xFFE6E6FA, L"Lavender "},
    {0xFFFFF0F5, L"LavenderBlush "},
    {0xFF7CFC00, L"LawnGreen "},
    {0xFFFFFACD, L"LemonChiffon "},
    {0xFFADD8E6, L"LightBlue "},
    {0xFFF08080, L"LightCoral "},
    {0xFFE0FFFF, L"LightCyan "},
    {0xFFFAFAD2, L"LightGoldenRodYellow "},
    {0xFFD3D3D3, L"LightGray "},
    {0xFFD3D3D3, L"LightGrey "},
    {0xFF90EE90, L"LightGreen "},
    {0xFFFFB6C1, L"LightPink "},
    {0xFFFFA07A, L"LightSalmon "},
    {0xFF20B2AA, L"LightSeaGreen "},
    {0xFF87CEFA, L"LightSkyBlue "},
    {0xFF778899, L"LightSlateGray "},
    {0xFF778899, L"LightSlateGrey "},
    {0xFFB0C4DE, L"LightSteelBlue "},
    {0xFFFFFFE0, L"LightYellow "},
    {0xFF00FF00, L"Lime "},
    {0xFF32CD32, L"LimeGreen "},
    {0xFFFAF0E6, L"Linen "},
    {0xFFFF00FF, L"Magenta "},
    {0xFF800000, L"Maroon "},
    {0xFF66CDAA, L"MediumAquaMarine "},
    {0xFF0000CD, L"MediumBlue "},
    {0xFFBA55D3, L"MediumOrchid "},
    {0xFF9370D8, L"MediumPurple "},
    {0xFF3CB371, L"MediumSeaGreen "},
    {0xFF7B68EE, L"MediumSlateBlue "},
    {0xFF00FA9A, L"MediumSpringGreen "},
    {0xFF48D1CC, L"MediumTurquoise "},
    {0xFFC71585, L"MediumVioletRed "},
    {0xFF191970, L"MidnightBlue "},
    {0xFFF5FFFA, L"MintCream "},
    {0xFFFFE4E1, L"MistyRose "},
    {0xFFFFE4B5, L"Moccasin "},
    {0xFFFFDEAD, L"NavajoWhite "},
    {0xFF000080, L"Navy "},
    {0xFFFDF5E6, L"OldLace "},
    {0xFF808000, L"Olive "},
    {0xFF6B8E23, L"OliveDrab "},
    {0xFFFFA500, L"Orange "},
    {0xFFFF4500, L"OrangeRed "},
    {0xFFDA70D6, L"Orchid "},
    {0xFFEEE8AA, L"PaleGoldenRod "},
    {0xFF98FB98, L"PaleGreen "},
    {0xFFAFEEEE, L"PaleTurquoise "},
    {0xFFD87093, L"PaleVioletRed "},
    {0xFFFFEFD5, L"PapayaWhip "},
    {0xFFFFDAB9, L"PeachPuff "},
    {0xFFCD853F, L"Peru "},
    {0xFFFFC0CB, L"Pink "},
    {0xFFDDA0DD, L"Plum "},
    {0xFFB0E0E6, L"PowderBlue "},
    {0xFF800080, L"Purple "},
    {0xFFFF0000, L"Red "},
    {0xFFBC8F8F, L"RosyBrown "},
    {0xFF4169E1, L"RoyalBlue "},
    {0xFF8B4513, L"SaddleBrown "},
    {0xFFFA8072, L"Salmon "},
    {0xFFF4A460, L"SandyBrown "},
    {0xFF2E8B57, L"SeaGreen "},
    {0xFFFFF5EE, L"SeaShell "},
    {0xFFA0522D, L"Sienna "},
    {0xFFC0C0C0, L"Silver "},
    {0xFF87CEEB, L"SkyBlue "},
    {0xFF6A5ACD, L"SlateBlue "},
    {0xFF708090, L"SlateGray "},
    {0xFF708090, L"SlateGrey "},
    {0xFFFFFAFA, L"Snow "},
    {0xFF00FF7F, L"SpringGreen "},
    {0xFF4682B4, L"SteelBlue "},
    {0xFFD2B48C, L"Tan "},
    {0xFF008080, L"Teal "},
    {0xFFD8BFD8, L"Thistle "},
    {0xFFFF6347, L"Tomato "},
    {0xFF40E0D0, L"Turquoise "},
    {0xFFEE82EE, L"Violet "},
    {0xFFF5DEB3, L"Wheat "},
    {0xFFFFFFFF, L"White "},
    {0xFFF5F5F5, L"WhiteSmoke "},
    {0xFFFFFF00, L"Yellow "},
    {0xFF9ACD32, L"YellowGreen "},
};
}  // namespace

// Copied from the table on the first call and shared afterwards. The table's order is the order of
// the combo box.
const std::vector<sBorderColour>& borderColours() {
  static const std::vector<sBorderColour> colours(std::begin(kBorderColourTable),
                                                  std::end(kBorderColourTable));
  return colours;
}

// Reduces raw modes to unique sizes that have a layout, sorted by width and then height. For
// 1024x768, 800x600 and 1024x768 again, with layouts for both sizes, the result is 800x600 with
// index 0 and 1024x768 with index 1.
std::vector<sResolution> offeredResolutions(const std::vector<std::pair<int, int>>& modes,
                                            bool (*hasLayout)(int width, int height)) {
  std::vector<sResolution> out;
  for (const std::pair<int, int>& mode : modes) {
    // Plain names: clang 14 cannot capture structured bindings.
    const int w = mode.first, h = mode.second;
    // A display may list one size several times, for instance with different refresh rates, but
    // the player should see it once.
    const bool known = std::any_of(out.begin(), out.end(),
                                   [w, h](const sResolution& r) { return r.width == w && r.height == h; });
    if (!known && hasLayout(w, h)) out.push_back(sResolution{0, w, h});
  }
  std::sort(out.begin(), out.end(), [](const sResolution& a, const sResolution& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  // Numbered after sorting, so the index equals the position in the returned list. The resolution
  // box carries this number as item data and onGuiEvent uses it to look the size up in
  // displayModes.
  for (size_t i = 0; i < out.size(); ++i) out[i].index = static_cast<int>(i);
  return out;
}

// A window may take a size that fits the desktop, and also the current size even when it does not
// fit. Full screen takes just the sizes the display lists. The entries keep their index, so it
// still refers to the full list passed in and not to the position in the result.
std::vector<sResolution> fittingResolutions(const std::vector<sResolution>& modes, bool windowed,
                                            int desktopWidth, int desktopHeight, int currentWidth,
                                            int currentHeight) {
  std::vector<sResolution> out;
  for (const sResolution& r : modes) {
    const bool current = r.width == currentWidth && r.height == currentHeight;
    // A desktop size of zero or less means unknown, and then nothing is ruled out. With a desktop
    // of 1920x1080, a size of 2560x1440 does not fit.
    const bool fits =
        desktopWidth <= 0 || desktopHeight <= 0 || (r.width <= desktopWidth && r.height <= desktopHeight);
    if (windowed ? fits || current : r.displayMode) out.push_back(r);
  }
  return out;
}

std::vector<std::pair<int, int>> layoutSizes() {
  std::vector<std::pair<int, int>> out;
  std::error_code ec;
  // If the folder cannot be opened, the error code makes the iterator empty and the result is an
  // empty list.
  for (const fs::directory_entry& e : fs::directory_iterator(resolvePath(L"data"), ec)) {
    int w = 0, h = 0;
    char tail = 0;
    const std::string name = e.path().filename().string();
    // The last conversion shows that the text before it matched too: "GUI_1024x768.csv" gives
    // 1024, 768 and 'v', three conversions, while a name ending in ".cs" gives two and is skipped.
    if (std::sscanf(name.c_str(), "GUI_%dx%d.cs%c", &w, &h, &tail) == 3 && tail == 'v' && w > 0 && h > 0)
      out.emplace_back(w, h);
  }
  return out;
}

std::vector<sResolution> displayResolutions() {
  std::vector<std::pair<int, int>> modes;
  for (const plat::DisplayMode& m : plat::listDisplayModes()) modes.emplace_back(m.width, m.height);
  // Marks where the display's own modes end and the sizes taken from layout files begin.
  const size_t listed = modes.size();
  // A window may have any size with a layout, whatever modes the display lists.
  for (const auto& size : layoutSizes()) modes.push_back(size);
  // Both sources are merged before filtering, then a size is flagged as a display mode if it
  // occurs in the first part. With 1920x1080 listed by the display and layouts for 1920x1080 and
  // 1366x768, both are offered, but 1366x768 for windows only.
  std::vector<sResolution> out = offeredResolutions(modes, layoutFileExists);
  for (sResolution& r : out)
    r.displayMode = std::any_of(modes.begin(), modes.begin() + static_cast<std::ptrdiff_t>(listed),
                                [&r](const auto& m) { return m.first == r.width && m.second == r.height; });
  return out;
}

// Keeps the wanted size if it is among those offered, otherwise takes the offered size with the
// largest area. Wanting a 1920x1080 window on a 1366x768 desktop, with 1024x768 and 1280x720 also
// available, gives 1280x720, as 921600 pixels beat 786432. If nothing is offered, the wanted size
// comes back unchanged.
std::pair<int, int> startingResolution(int width, int height, const std::vector<sResolution>& modes,
                                       bool windowed, int desktopWidth, int desktopHeight) {
  // With an unknown desktop there is nothing to judge the size by, so it is kept.
  if (desktopWidth <= 0 || desktopHeight <= 0) return {width, height};
  const std::vector<sResolution> shown = fittingResolutions(modes, windowed, desktopWidth, desktopHeight);
  std::pair<int, int> largest{width, height};
  int64_t largestArea = 0;
  for (const sResolution& r : shown) {
    if (r.width == width && r.height == height) return {width, height};
    // Widened before multiplying, so the product is computed in 64 bits. On equal areas the
    // earlier entry wins because the comparison below is strict.
    const int64_t area = int64_t{r.width} * r.height;
    if (area > largestArea) {
      largestArea = area;
      largest = {r.width, r.height};
    }
  }
  return largest;
}

// The sign carries the meaning: 1500 reads as 1.5 seconds, and a negative value such as -1000
// means waiting for a click. What zero means depends on the delay: hints appear at once, combat
// results are not shown, and the others read as 0.0 seconds.
std::wstring delayText(int index, float milliseconds) {
  if (milliseconds > 0.0f) return formatText("pref_delay_%.1f", static_cast<double>(milliseconds) / 1000.0);
  if (milliseconds < 0.0f) return settingsText("pref_delay_wait_for_click");
  if (index == DELAY_CONTROL_HINT) return settingsText("pref_delay_immediately");
  if (index == DELAY_AI_COMBAT_RESULT || index == DELAY_HUMAN_COMBAT_RESULT)
    return settingsText("pref_delay_dont_show");
  return formatText("pref_delay_%.1f", 0.0);
}

// The order of the steps matters. The display modes and the stored choice must be known before the
// resolution box is filled, the tab ranges can hide only controls that already exist, and the
// value texts are written last because they need the slider rows.
cDialogUstawien::cDialogUstawien()
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  logLine(L"Detecting resolutions...");
  displayModes = displayResolutions();
  // What Settings.ini holds is shown: the choice the next start takes, made earlier in this run
  // and waiting for the restart, or the running one.
  const sStoredScreen stored = storedScreen();
  chosenWidth = stored.width;
  chosenHeight = stored.height;
  chosenWindowed = stored.windowed;
  cGra* game = gGame();
  // The frame can be dragged only over a game.
  if (auto* frame = dynamic_cast<CDXUTFrame*>(dialog.getControlById(kId))) frame->movable = game != nullptr;
  sSettings& s = settings();

  dialog.addTabFrameFromLayout(kTabs);
  // General
  dialog.addStaticFromLayout(kResolutionLabel, settingsText("pref_resolution"));
  dialog.addComboBoxFromLayout(kResolution, settingsText("pref_resolution_hint"));
  dialog.addCheckBoxFromLayout(kWindowed, settingsText("pref_windowed"), settingsText("pref_windowed_hint"),
                               chosenWindowed);
  dialog.addStaticFromLayout(kFpsLabel, settingsText("pref_fps_limit"));
  dialog.addComboBoxFromLayout(kFps, settingsText("pref_fps_limit_hint"));
  if (CDXUTComboBox* fps = comboOf(dialog, kFps)) {
    // A stored limit that is not among the choices, such as 50, leaves the first entry selected,
    // which is no limit.
    const int limit = settingsStore().getInt("Main/FPSLimit", 0);
    unsigned chosen = 0;
    for (const auto& [i, data] : kFpsChoices) {
      fps->addItem(settingsText(kFpsKeys[i]), numberAsItemData(data));
      if (data == limit) chosen = static_cast<unsigned>(i);
    }
    fps->setSelectedByIndex(chosen);
  }
  // Called after the windowed box has been created, since its tick decides which sizes are listed.
  fillResolutions();
  // A stored size this display is not offered at (the start took another) is not the choice.
  if (CDXUTComboBox* box = comboOf(dialog, kResolution); box && box->getSelectedItem()) {
    // The item data is a position in displayModes, which can differ from the row number because
    // the box may leave sizes out. Taking over the selected size keeps screenChoiceDiffers from
    // comparing a size that the box does not show.
    const auto index = static_cast<size_t>(numberOfItemData(box->getSelectedData()));
    if (index < displayModes.size()) {
      chosenWidth = displayModes[index].width;
      chosenHeight = displayModes[index].height;
    }
  }
  // Audio
  addSliderRow(dialog, kSoundVolume, settingsText("pref_sound_volume"), 0, 20,
               static_cast<int>(std::floor(s.sfxVolume.load() * 20.0f)));
  // A volume from 0 to 1 becomes a step from 0 to 20, so 0.5 is step 10; onGuiEvent divides by 20
  // to get back.
  addSliderRow(dialog, kMusicVolume, settingsText("pref_music_volume"), 0, 20,
               static_cast<int>(std::floor(s.musicVolume.load() * 20.0f)));
  // Gameplay
  addSliderRow(dialog, kSeaBattleDelay, settingsText("pref_seabattle_delay"), 0, 20,
               settingsStore().getInt("InterfaceSettings/SeaBattleTimeout", s.seaBattleTimeout.load()));
  for (const sCheckRow& c : kChecks) {
    // The inequality flips the value for inverted rows and leaves the others as they are.
    bool on = (s.*(c.value)).load() != c.inverted;
    // This box shows what isAutoSeaBattleEnabled reports instead of the plain setting, although a
    // click still writes the setting.
    if (c.id == 154) on = isAutoSeaBattleEnabled();
    dialog.addCheckBoxFromLayout(c.id, settingsText(c.textKey), c.hintKey ? settingsText(c.hintKey) : L"",
                                 on);
  }
  // Units
  dialog.addStaticFromLayout(kUnitsSkinLabel, settingsText("pref_units_skin"));
  dialog.addListBoxFromLayout(kUnitsSkins, 0);
  fillSkinList(dialog, kUnitsSkins, skinNames(L"[UnitsSkin]"), s.unitsSkin, unitsSkinNames());
  addSliderRow(dialog, kVisibility, settingsText("pref_visibility_range"), 0, 20,
               settingsStore().getInt("Gameplay/FogOfWar", s.fogOfWar.load()));
  // In a play-by-email game the visibility slider is shown but cannot be moved.
  if (game && game->playByEmail)
    if (CDXUTSlider* v = settingsSlider(dialog, kVisibility)) v->setEnabled(false);
  for (int i = 0; i < DELAY_COUNT; ++i) {
    // These two sliders begin at -1, which becomes -1000 milliseconds and stands for waiting for a
    // click. The others begin at 0.
    const bool withWait = i == DELAY_AI_COMBAT_RESULT || i == DELAY_HUMAN_COMBAT_RESULT;
    addSliderRow(dialog, kDelayTable[i].controlId, settingsText(kDelayTable[i].labelKey), withWait ? -1 : 0,
                 20, static_cast<int>(std::floor(getDelay(static_cast<eDelay>(i)) / 1000.0f)));
  }
  // Map
  dialog.addStaticFromLayout(kMapSkinLabel, settingsText("pref_map_skin"));
  dialog.addListBoxFromLayout(kMapSkins, 0);
  fillSkinList(dialog, kMapSkins, skinNames(L"[MapSkin]"), s.mapSkin, mapSkinNames());
  dialog.addStaticFromLayout(kBorderLabel, settingsText("pref_border_color"));
  dialog.addComboBoxFromLayout(kBorderColour, L"");
  if (CDXUTComboBox* box = comboOf(dialog, kBorderColour)) {
    box->setDropHeight(300);
    const uint32_t current = s.borderColor.load();
    int chosen = -1;
    const std::vector<sBorderColour>& colours = borderColours();
    for (size_t i = 0; i < colours.size(); ++i) {
      // The item data is the colour itself, so onGuiEvent can apply it without going back to the
      // table.
      box->addItem(colours[i].name, numberAsItemData(static_cast<intptr_t>(colours[i].value)));
      // Some colours occur under two names and the first one wins: 0xFF00FFFF is shown as Aqua,
      // not Cyan. A colour missing from the table selects nothing here.
      if (chosen < 0 && colours[i].value == current) chosen = static_cast<int>(i);
    }
    if (chosen >= 0) box->setSelectedByIndex(static_cast<unsigned>(chosen));
  }
  // The border previews: pieces of the map skin's border picture in the border colour.
  static constexpr int kSources[6][4] = {{1, 669, 167, 835},   {1, 669, 167, 835},   {167, 669, 333, 835},
                                         {333, 669, 499, 835}, {333, 669, 499, 835}, {333, 669, 499, 835}};
  // The images receive a plain pointer taken from the texture slot. That is why onGuiEvent hands
  // them the slot's texture again after the map skin has been reloaded.
  for (int i = 0; i < 6; ++i)
    dialog.addImageFromLayout(kFirstPreview + i, globalTextureSlot(kSlotMapSkinOthers).texture.get(),
                              kSources[i][0], kSources[i][1], kSources[i][2], kSources[i][3], L"",
                              s.borderColor.load());

  dialog.addButtonFromLayout(kOk, settingsText("pref_ok"), settingsText("pref_ok_hint"), 0);

  if (CDXUTTabFrame* tabs = dynamic_cast<CDXUTTabFrame*>(dialog.getControlById(kTabs))) {
    // The last two numbers are the first and last control id of the tab, both included. Ids in the
    // range without a control do no harm, as the loop below tests for null. A control created
    // after that loop would stay visible on the first tab whichever range it lies in.
    tabs->addTab(settingsText("pref_tab_general"), 0, 84, 88);
    tabs->addTab(settingsText("pref_tab_gameplay"), 1, 112, 154);
    tabs->addTab(settingsText("pref_tab_units"), 2, 90, 95);
    tabs->addTab(settingsText("pref_tab_map"), 3, 97, 111);
    tabs->addTab(settingsText("pref_tab_interface"), 4, 161, 178);
    tabs->addTab(settingsText("pref_tab_audio"), 5, 155, 160);
    // Only the first tab's controls show at first.
    for (int t = 1; t < tabs->getTabCount(); ++t)
      if (const sTabFrameTab* tab = tabs->getTab(t))
        for (int id = tab->firstId; id <= tab->lastId; ++id)
          if (CDXUTControl* c = dialog.getControlById(id)) c->setVisible(false);
    tabs->setSelectedTab(0, false);
  }
  // Needs the finished slider rows, whose value texts are still empty at this point.
  refreshValueTexts();
  setVisible(true);
}

// Compares with the running screen and not with the previous choice, so going back cancels the
// restart. Running at 1280x720, choosing 1920x1080 gives true and choosing 1280x720 again gives
// false, provided the window mode matches.
bool cDialogUstawien::screenChoiceDiffers() const {
  const plat::Size running = runningScreen();
  return chosenWidth != running.width || chosenHeight != running.height ||
         chosenWindowed != settings().windowed.load();
}

// Refills the box from displayModes for the present state of the windowed box. It runs from the
// constructor and again when that box is clicked.
void cDialogUstawien::fillResolutions() {
  CDXUTComboBox* box = comboOf(dialog, kResolution);
  if (!box) return;
  box->removeAllItems();
  plat::DisplayMode desktop;
  const bool windowed = checkOf(dialog, kWindowed) && checkOf(dialog, kWindowed)->getChecked();
  // When the desktop mode cannot be read, zeros are passed on below, which fittingResolutions
  // takes as no limit; the contents of desktop are then not used.
  const bool known = plat::desktopDisplayMode(&desktop);
  const plat::Size back = runningScreen();
  const std::vector<sResolution> offered = fittingResolutions(
      displayModes, windowed, known ? desktop.width : 0, known ? desktop.height : 0, back.width, back.height);
  // The size chosen (Settings.ini's) when it is offered, else the running one.
  int running = -1, stored = -1;
  for (size_t i = 0; i < offered.size(); ++i) {
    // The row carries the index in displayModes and not i, since sizes left out shift the row
    // numbers.
    box->addItem(wformat(L"%ix%i", offered[i].width, offered[i].height).c_str(),
                 numberAsItemData(offered[i].index));
    if (offered[i].width == back.width && offered[i].height == back.height) running = static_cast<int>(i);
    if (offered[i].width == chosenWidth && offered[i].height == chosenHeight) stored = static_cast<int>(i);
  }
  // The chosen size comes first, then the running one, then the first row when neither is offered.
  const int chosen = stored >= 0 ? stored : std::max(running, 0);
  if (!offered.empty()) box->setSelectedByIndex(static_cast<unsigned>(chosen));
}

// Reads the values back from the settings and the store, not from the sliders, so a handler must
// write its new value before calling this. A value text has the id of its slider minus one.
void cDialogUstawien::refreshValueTexts() {
  const sSettings& s = settings();
  auto set = [this](int id, const std::wstring& value) { setStaticText(dialog, id, value); };
  set(kSoundVolume - 1, wformat(L"%.0f%%", static_cast<double>(s.sfxVolume.load()) * 100.0));
  set(kMusicVolume - 1, wformat(L"%.0f%%", static_cast<double>(s.musicVolume.load()) * 100.0));
  set(kSeaBattleDelay - 1, wformat(L"%.1f sec", static_cast<double>(settingsStore().getInt(
                                                    "InterfaceSettings/SeaBattleTimeout", 2))));
  // A range below 1 hex is shown as disabled.
  const int fog = settingsStore().getInt("Gameplay/FogOfWar", s.fogOfWar.load());
  set(kVisibility - 1, fog < 1 ? std::wstring(settingsText("pref_visibility_disabled"))
                               : formatText("pref_visibility_%i_hexes", fog));
  for (int i = 0; i < DELAY_COUNT; ++i)
    set(kDelayTable[i].controlId - 1, delayText(i, getDelay(static_cast<eDelay>(i))));
}

// Sets the running colour, stores its four channels separately and recolours the previews in
// place. 0xFFF5A52C is stored as alpha 255, red 245, green 165 and blue 44.
void cDialogUstawien::applyBorderColour(uint32_t colour) {
  settings().borderColor = colour;
  cIniFile& store = settingsStore();
  store.setInt("Border/ColorA", static_cast<int>((colour >> 24) & 0xFFu));
  store.setInt("Border/ColorR", static_cast<int>((colour >> 16) & 0xFFu));
  store.setInt("Border/ColorG", static_cast<int>((colour >> 8) & 0xFFu));
  store.setInt("Border/ColorB", static_cast<int>(colour & 0xFFu));
  for (int id = kFirstPreview; id <= kLastPreview; ++id)
    if (auto* image = dynamic_cast<CDXUTImage*>(dialog.getControlById(id))) image->colour = colour;
}

// Looks the id up in the check box table, then in the delay table, and leaves the rest to the
// switch. Changes take effect here without waiting for OK, so closing the dialog has nothing to
// undo; finish does the saving.
void cDialogUstawien::onGuiEvent(int event, int controlId, CDXUTControl*) {
  sSettings& s = settings();
  cIniFile& store = settingsStore();
  cGra* game = gGame();
  for (const sCheckRow& c : kChecks) {
    if (c.id != controlId) continue;
    CDXUTCheckBox* box = checkOf(dialog, c.id);
    if (!box) return;
    const bool ticked = box->getChecked();
    (s.*(c.value)).store(ticked != c.inverted);
    store.setBool(c.iniKey, ticked);
    // While convoys are managed automatically the info panel's convoy control is disabled and gets
    // a text key that says so; clearing the box enables it again.
    if (c.id == 152 && game && gInfoPanel)
      enableWithKey(gInfoPanel->dialog, kInfoPanelConvoys, !ticked,
                    ticked ? "convoys_managed_automatically" : "open_convoys_management_window");
    if (c.id == 177 && game) applyAutoShowingPanels(ticked);
    return;
  }
  for (int i = 0; i < DELAY_COUNT; ++i) {
    if (kDelayTable[i].controlId != controlId) continue;
    CDXUTSlider* slider = settingsSlider(dialog, controlId);
    if (!slider) return;
    // The slider counts seconds while delays are kept in milliseconds: 3 becomes 3000, and -1
    // becomes -1000, the wait for a click.
    const int ms = slider->getValue() * 1000;
    setDelay(static_cast<eDelay>(i), static_cast<float>(ms));
    store.setInt(kDelayTable[i].iniKey, ms);
    // The hint box has its own copy of the hint delay. Copying it after a change of whichever
    // delay avoids testing which slider moved, but it must follow setDelay to pick up the new
    // value.
    hintBox().showDelay = static_cast<int>(getDelay(DELAY_CONTROL_HINT));
    refreshValueTexts();
    return;
  }
  switch (controlId) {
    case kResolution: {
      CDXUTComboBox* box = comboOf(dialog, kResolution);
      const int index =
          box && box->getSelectedItem() ? static_cast<int>(numberOfItemData(box->getSelectedData())) : -1;
      // Guards the lookup below against an empty selection, which gives -1, and against an index
      // beyond the list.
      if (index < 0 || index >= static_cast<int>(displayModes.size())) return;
      const sResolution& mode = displayModes[static_cast<size_t>(index)];
      store.setInt("Main/ResolutionX", mode.width);
      store.setInt("Main/ResolutionY", mode.height);
      chosenWidth = mode.width;
      chosenHeight = mode.height;
      // Worked out afresh instead of simply set, so returning to the running size withdraws the
      // restart notice.
      restartNeeded = screenChoiceDiffers();
      return;
    }
    case kWindowed: {
      CDXUTCheckBox* box = checkOf(dialog, kWindowed);
      if (!box) return;
      store.setBool("Main/Fullscreen", !box->getChecked());
      chosenWindowed = box->getChecked();
      restartNeeded = screenChoiceDiffers();
      // Windows and full screen offer different sizes, so the box is filled again, after the new
      // tick can be read.
      fillResolutions();
      return;
    }
    case kFps: {
      CDXUTComboBox* box = comboOf(dialog, kFps);
      if (!box || !box->getSelectedItem()) return;
      const int limit = static_cast<int>(numberOfItemData(box->getSelectedData()));
      // The running setting is a pause between frames while the store keeps the limit itself,
      // which the constructor compares with kFpsChoices.
      s.framePauseMs = framePauseForLimit(limit);
      store.setInt("Main/FPSLimit", limit);
      return;
    }
    case kSoundVolume:
    case kMusicVolume: {
      CDXUTSlider* slider = settingsSlider(dialog, controlId);
      if (!slider) return;
      const float volume = static_cast<float>(slider->getValue()) / 20.0f;
      if (controlId == kSoundVolume) {
        s.sfxVolume = volume;
        store.setInt("Audio/SFXVolume", storedPercent(volume));
      } else {
        s.musicVolume = volume;
        store.setInt("Audio/MusicVolume", storedPercent(volume));
        // The music volume is also passed to the service at once; for sounds, updating the setting
        // is all that happens here.
        musicVolume().setMusicVolume(volume);
      }
      refreshValueTexts();
      return;
    }
    case kSeaBattleDelay:
    case kVisibility: {
      CDXUTSlider* slider = settingsSlider(dialog, controlId);
      if (!slider) return;
      if (controlId == kSeaBattleDelay) {
        s.seaBattleTimeout = slider->getValue();
        store.setInt("InterfaceSettings/SeaBattleTimeout", slider->getValue());
      } else {
        s.fogOfWar = slider->getValue();
        store.setInt("Gameplay/FogOfWar", slider->getValue());
      }
      // These two texts are read from the store, so the refresh has to follow the writes above.
      refreshValueTexts();
      return;
    }
    case kUnitsSkins:
    case kMapSkins: {
      // Other events of the list are ignored, so a skin is loaded only on a selection or a double
      // click.
      if (event != EVENT_LISTBOX_SELECTION && event != EVENT_LISTBOX_ITEM_DBLCLK) return;
      const std::wstring* chosen = selectedSkin(dialog, controlId);
      if (!chosen) return;
      const bool map = controlId == kMapSkins;
      std::wstring& current = map ? s.mapSkin : s.unitsSkin;
      if (equalsNoCase(*chosen, current)) return;  // the skin in use is not loaded again
      // The worker never sees a half-loaded skin.
      AppLockGuard lock(__FILE__, __LINE__);
      // A reference into the settings, so this assignment changes the skin in use. It happens
      // under the lock, which is held until the return below and so covers the reload and the new
      // preview textures too.
      current = *chosen;
      if (game) game->reloadSkin(map, *chosen);
      store.setWString(map ? "MapDisplay/Skin" : "UnitsDisplay/Skin", *chosen);
      if (map) {
        // The previews still hold the pointer they took before the reload, so they are given the
        // slot's present texture.
        for (int id = kFirstPreview; id <= kLastPreview; ++id)
          if (auto* image = dynamic_cast<CDXUTImage*>(dialog.getControlById(id)))
            image->texture = globalTextureSlot(kSlotMapSkinOthers).texture.get();
      }
      return;
    }
    case kBorderColour: {
      CDXUTComboBox* box = comboOf(dialog, kBorderColour);
      if (!box || !box->getSelectedItem()) return;
      applyBorderColour(static_cast<uint32_t>(numberOfItemData(box->getSelectedData())));
      return;
    }
    case kOk:
      finish();
      return;
    default:
      return;
  }
}

// Ends in one of three ways: a failed save or a pending restart shows a notice and keeps the
// dialog open, and otherwise the dialog closes. Saving comes first, so the restart notice appears
// only once the choice has been written.
void cDialogUstawien::finish() {
  if (!saveMapZoomSetting()) {
    // The choices stay in force for this run; the player hears that they were not kept.
    logLine(L"Settings.ini could not be written");
    push(new cDialogTekstowy(settingsText("pref_settings_not_saved"), settingsText("info_dialog"),
                             cDialogTekstowy::kInfoLayout));
    return;
  }
  if (restartNeeded) {
    // Cleared before the notice is shown, so the next OK goes on to finishingAction instead of
    // repeating the notice. A later change of the screen choice works the flag out again.
    restartNeeded = false;
    // The notice's OK closes only the notice; this dialog stays until OK is pressed again.
    push(new cDialogTekstowyEx(settingsText("you_must_restart_game"), settingsText("info_dialog"),
                               cDialogTekstowy::kInfoLayout, [](cDialog&) { cDialog::closeTopDialog(); }));
    return;
  }
  finishingAction();
}

void cDialogUstawien::finishingAction() {
  // Destroys this object while its method is still running, so the rest may use only locals and
  // globals, no members.
  closeTopDialog();
  // Nothing of this dialog is touched from here on: the close destroyed it.
  cGra* game = gGame();
  // With no game there is nothing to resume, so the main menu is shown instead.
  if (!game) {
    showMainMenu();
    return;
  }
  game->temp.resetMap(false);
  // The fog range may have been changed in this dialog, so the current country's visibility is
  // worked out again before play goes on. There may be no current country, hence the test.
  if (cCountry* current = game->temp.currentCountry) current->recalculateUnitsVisibility();
  game->resume();
}

// Escape and Enter both press OK, so leaving by Escape also saves; there is no way to discard, as
// the changes are already in force.
void cDialogUstawien::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_ESCAPE || key == plat::VK_RETURN)) clickButton(kOk);
}

}  // namespace vh
