#pragma once
// A country's statistics as the scenario settings menu and the statistics dialog list them:
// the rows of one tab (0 general, 1 resources, 2 units, 3 technology) with its columns.
namespace vh {

class cCountry;
class CDXUTListBox;

// Sets the tab's columns and adds its rows (another tab adds nothing). The statistics dialog
// adds the months to the next doctrine level to the general tab.
void addCountryStatsRows(CDXUTListBox& list, const cCountry& c, int tab, bool withMonthsToDoctrine);

}  // namespace vh
