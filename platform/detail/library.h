#pragma once
// Internal to the platform layer: shared libraries loaded on demand, by the first call that
// needs them, so that a start-up that does not use them does not load them.
#include <string>

namespace plat::detail {

// Opens a shared library by file name (searched as the dynamic loader searches) or by path.
// It is never closed: what is taken from it may be called until the process ends. Null, with the
// loader's reason in *error, when it cannot be loaded.
void* openLibrary(const std::string& name, std::string* error);

// The address of a library's named function or object; null, with the reason in *error, when the
// library lacks it.
void* librarySymbol(void* library, const char* name, std::string* error);

// The named function as a pointer of its declared type: false when the library lacks it.
template <class Fn>
bool bindFunction(void* library, const char* name, Fn*& fn, std::string* error) {
  fn = reinterpret_cast<Fn*>(librarySymbol(library, name, error));
  return fn != nullptr;
}

}  // namespace plat::detail
