#pragma once
// One question about a country ID (an owner's or a hex controller's), asked once per ID: for
// searches and phases that ask it of every unit or hex while no relation changes. The answers
// are small (a flag or a side); an ID outside 0..255 is asked every time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace vh {

template <class Ask>
class cCountryMemo {
 public:
  using Answer = std::invoke_result_t<Ask&, int>;

  explicit cCountryMemo(Ask ask) : ask_(std::move(ask)) { forget(); }
  Answer operator()(int id) {
    if (id < 0 || id >= static_cast<int>(known_.size())) return ask_(id);
    int8_t& known = known_[static_cast<std::size_t>(id)];
    if (known < 0) known = static_cast<int8_t>(ask_(id));
    return static_cast<Answer>(known);
  }
  // For when what the question depends on has changed.
  void forget() { known_.fill(-1); }

 private:
  Ask ask_;
  std::array<int8_t, 256> known_{};
};

}  // namespace vh
