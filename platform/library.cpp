#include "platform/detail/library.h"

#include <dlfcn.h>

namespace plat::detail {

void* openLibrary(const std::string& name, std::string* error) {
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && error) {
    const char* why = dlerror();
    *error = why ? why : name + ": unknown error";
  }
  return library;
}

void* librarySymbol(void* library, const char* name, std::string* error) {
  dlerror();  // a null symbol is told from a missing one by the error alone
  void* symbol = dlsym(library, name);
  if (!symbol && error) {
    const char* why = dlerror();
    *error = why ? why : std::string(name) + " is null";
  }
  return symbol;
}

}  // namespace plat::detail
