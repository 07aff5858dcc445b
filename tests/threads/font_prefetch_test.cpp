// Start-up opens the GUI's font files on a thread of their own while the window is made: fonts
// asked for meanwhile wait for it and measure as fonts opened without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"

namespace {
struct sMeasured {
  int lineHeight = 0;
  int width = 0;
};

sMeasured measure(const plat::FontRequest& r) {
  auto font = plat::createFont(r.face, r.height, r.weight);
  if (!font) return {};
  return {font->lineHeight(), font->measure(L"Varnhold 1939: Quick game", {0, 0, 1000, 100}, 0).width()};
}
}  // namespace

TEST(FontPrefetchThreads, FontsMadeWhileTheirFilesOpenMeasureAsFontsOpenedAlone) {
  const std::vector<plat::FontRequest> requests = {{L"Arial", 15, 700},           {L"Arial", 13, 400},
                                                   {L"Times New Roman", 18, 700}, {L"Courier New", 14, 400},
                                                   {L"Arial Narrow", 12, 400},    {L"Arial", -11, 400}};
  // Opened alone; the faces close with their fonts, so the prefetch below opens them again.
  std::vector<sMeasured> alone;
  for (const plat::FontRequest& r : requests) alone.push_back(measure(r));
  plat::prefetchFonts(requests);
  // Asked for at once (the thread is most likely still opening them), in another order.
  for (size_t i = requests.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    const sMeasured m = measure(requests[i]);
    EXPECT_GT(m.lineHeight, 0);
    EXPECT_EQ(m.lineHeight, alone[i].lineHeight);
    EXPECT_EQ(m.width, alone[i].width);
  }
  // A second prefetch with a face nobody asks for leaves nothing running at exit.
  plat::prefetchFonts({{L"Courier New", 30, 700}});
}
