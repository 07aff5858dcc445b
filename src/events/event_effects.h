#pragma once
// The effects of an event option: each names a method and carries up to ten numbers and two
// texts. executeEventEffect is the one place where the event script changes the game; it runs
// under the application lock on the thread that applies the option.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// The value of a parameter the script left out.
inline constexpr double kUndefinedEventParam = -2147483647.0;

struct sEventEffect {
  sEventEffect() { params.fill(kUndefinedEventParam); }
  bool recognised = false;  // set by validation when the method names an effect
  std::wstring method;      // compared whole and case-sensitively
  int line = 0;             // the effect's line in its file, for messages
  std::array<double, 10> params{};
  std::wstring paramString0;
  std::wstring paramString1;
  std::wstring paramString2;
  std::wstring paramString3;

  // The checks log their message when a parameter is missing.
  bool requireParam(int index) const;
  bool requireParams(int n) const;
  bool requireParamStrings(int s) const;
};

// A parameter as the script reads an integer: truncated toward zero; a value outside int (or not
// finite) gives 0.
int eventIntegerParam(double value);

// The event flag an effect may change (one whose method writes a flag in the effect table), or
// -1 for every other effect.
int flagChangedBy(const sEventEffect& effect);

// Carries out one effect on the live model. Texts meant for the player are appended to
// infoTexts. A method this executor does not know changes nothing; an argument that names no
// country, branch, bloc or hex is logged with the effect's line and changes nothing.
// Returns false for either of those; true when the effect ran (it may still find nothing to do).
bool executeEventEffect(const sEventEffect& effect, std::vector<std::wstring>& infoTexts);
// Logs a message of the event script; while a cEventMessageCapture lives on this thread the
// line is also kept, so that a load can hand its messages to the caller (vhtool, the menu).
void logEventMessage(const std::wstring& line);
class cEventMessageCapture {
 public:
  cEventMessageCapture();
  ~cEventMessageCapture();
  cEventMessageCapture(const cEventMessageCapture&) = delete;
  cEventMessageCapture& operator=(const cEventMessageCapture&) = delete;
  std::vector<std::wstring> lines;

 private:
  cEventMessageCapture* outer_;
};

// True when the executor above has an action for the method.
bool isBuiltEventEffect(std::wstring_view method);

}  // namespace vh
