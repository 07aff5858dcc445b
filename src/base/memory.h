#pragma once
// XMEMORY_MANAGER: the single gateway through which every operator delete and delete[]
// passes. Allocations are not registered; it only frees, and it works before its own static
// construction and after exit has switched it off.
#include <cstddef>

class XMEMORY_MANAGER {
 public:
  XMEMORY_MANAGER();
  void deallocate(void* p, bool isArray);
  bool isActive() const { return active_; }
  // The active manager; null before its static construction and after its exit handler ran.
  static XMEMORY_MANAGER* instance();
  void switchOff() { active_ = false; }

 private:
  bool active_ = false;
};
