#pragma once
// cDialogStatystyk: the game screen's reports and statistics. For one country it shows the
// stored reports of one type, one at a time with its date and turn, or one of the statistics
// pages built on the spot (summary, victory points, cities, commanders, lost naval units,
// unit composition losses). It changes nothing in the game; a row of the cities or commanders
// pages, or a report about a hex, moves the map view there.
#include <initializer_list>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "world/report.h"

namespace vh {

class cCountry;

// 999 -> "999", 1500 -> "1.5k", 10000 -> "10k", 2500000 -> "2.5 mln", 12345678 -> "12 mln".
std::wstring formatLargeNumber(int value);

struct cDialogStatystyk : cDialog {
  static constexpr int kId = 810;
  enum : int {
    kTitle = 811,
    kMainTabs = 813,
    kTypeLabel = 814,
    kTypes = 815,
    kCountryLabel = 816,
    kCountries = 817,
    kCount = 818,
    kSlider = 819,
    kPageTabs = 820,
    kPageList = 821,
    kDateLabel = 822,
    kDate = 823,
    kText = 824,
    kExit = 826,
    kPrevious = 827,
    kNext = 828,
  };

  cDialogStatystyk();
  void fillReportTypes(int mainTab);
  void fillCountryList();
  void showPage(bool fromStart);

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  std::vector<sReport> reports;
  cCountry* country = nullptr;  // not owned
  int reportType = RT_GENERAL_SUMMARY;
  int lastPage = -1;

 private:
  struct sPage;
  // Each statistics page: its tabs, then its rows in the page list.
  void beginPage(const sPage& page, unsigned style);
  void showGeneralSummary(const sPage& page);
  void showVictoryPoints(const sPage& page);
  void showLostNavalUnits(const sPage& page);
  void showCities(const sPage& page);
  void showCommanders(const sPage& page);
  void showCompositionLosses(const sPage& page);
  // The stored reports of the chosen type, one at a time.
  void showReports(const sPage& page, bool fromStart);
  void showNoReports(CDXUTSlider* slider);
  void showReport(const sReport& r);
  void showReportView();
  void setEditText(int id, const std::wstring& value);
  void pageTabs(int type, std::initializer_list<const char*> keys);
};

}  // namespace vh
