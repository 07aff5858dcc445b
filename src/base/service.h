#pragma once
// A service one layer offers to the layers under it: a small interface that the lower layer
// declares and calls, and that one class of a higher layer implements. The shell installs every
// implementation at start-up (installShellHooks); tests install their own. Until something is
// installed a slot answers with its fallback, the behaviour of a program without that layer
// (model tests, tools that draw no screen); the wiring test checks that the program leaves no
// slot on its fallback.
#include <string_view>
#include <vector>

namespace vh {

class iServiceSlot {
 public:
  virtual ~iServiceSlot() = default;
  virtual std::string_view name() const = 0;
  virtual bool installed() const = 0;
};

// Every slot of the program, registered as the slots are constructed (at static start-up).
std::vector<iServiceSlot*>& serviceSlots();

template <class I>
class tServiceSlot final : public iServiceSlot {
 public:
  tServiceSlot(std::string_view name, I& fallback) : name_(name), fallback_(fallback) {
    serviceSlots().push_back(this);
  }
  ~tServiceSlot() override { std::erase(serviceSlots(), this); }
  tServiceSlot(const tServiceSlot&) = delete;
  tServiceSlot& operator=(const tServiceSlot&) = delete;

  I& get() const { return current_ ? *current_ : fallback_; }
  I* current() const { return current_; }
  void install(I& service) { current_ = &service; }
  // Back to the fallback (tests).
  void uninstall() { current_ = nullptr; }

  std::string_view name() const override { return name_; }
  bool installed() const override { return current_ != nullptr; }

 private:
  std::string_view name_;
  I& fallback_;
  I* current_ = nullptr;
};

// A test's own implementation for the scope; the previous one comes back after it.
template <class I>
class tScopedService {
 public:
  tScopedService(tServiceSlot<I>& slot, I& service) : slot_(slot), previous_(slot.current()) {
    slot.install(service);
  }
  ~tScopedService() {
    if (previous_)
      slot_.install(*previous_);
    else
      slot_.uninstall();
  }
  tScopedService(const tScopedService&) = delete;
  tScopedService& operator=(const tScopedService&) = delete;

 private:
  tServiceSlot<I>& slot_;
  I* previous_;
};

}  // namespace vh

// Interface is a type and the expansions are declarations: there is nothing to parenthesise.
// NOLINTBEGIN(bugprone-macro-parentheses)

// In a header: the slot and the accessor of a service.
#define VH_DECLARE_SERVICE(Interface, accessor)    \
  ::vh::tServiceSlot<Interface>& accessor##Slot(); \
  Interface& accessor()

// In the lower layer's source, inside namespace vh: the slot with its fallback object.
#define VH_DEFINE_SERVICE(Interface, accessor, FallbackType)                           \
  namespace {                                                                          \
  FallbackType g_##accessor##Fallback;                                                 \
  ::vh::tServiceSlot<Interface> g_##accessor##Slot(#accessor, g_##accessor##Fallback); \
  }                                                                                    \
  ::vh::tServiceSlot<Interface>& accessor##Slot() { return g_##accessor##Slot; }       \
  Interface& accessor() { return g_##accessor##Slot.get(); }

// NOLINTEND(bugprone-macro-parentheses)
