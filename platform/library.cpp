/*
 * Loads shared libraries, looks up their symbols and finds the running program's folder, reporting
 * failure by a null or empty result and a text in the optional error.
 */
#include "platform/detail/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/framework.h"

namespace plat::detail {

void* openLibrary(const std::string& name, std::string* error) {
  // RTLD_NOW makes an unresolved function fail here rather than at its first call.
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && error) {
    // Reading dlerror clears it, so it is read once and kept.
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

namespace plat {

std::string programFolder(std::string* error) {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path silently, so a full buffer counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) {
    if (error) *error = std::string("the program's own path is unknown: ") + std::strerror(errno);
    return {};
  }
  path.resize(static_cast<size_t>(n));
  // Keeps the slash: "/opt/game/bin" gives "/opt/game/".
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace plat
