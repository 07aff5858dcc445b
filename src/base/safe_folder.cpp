#include "base/safe_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

std::function<bool(const fs::path&)>& faultHook() {
  static std::function<bool(const fs::path&)> hook;
  return hook;
}

std::wstring errnoText(int e) { return widen(std::strerror(e)); }

sLoadResult failed(const fs::path& file, const wchar_t* what, int e) {
  return sLoadResult::cannotWrite(wformat(L"ERROR: %s: %s (%s)", pathToWide(file), what, errnoText(e)));
}

// A name beside dest that did not exist: dest's name, the tag and a random number.
fs::path freshSibling(const fs::path& dest, const char* tag) {
  static thread_local std::mt19937 gen{std::random_device{}()};
  fs::path parent = dest.parent_path();
  std::string base = "." + dest.filename().string() + tag;
  for (;;) {
    fs::path p = parent / (base + std::to_string(gen() % 100000000));
    std::error_code ec;
    if (!fs::exists(p, ec) && !ec) return p;
  }
}

}  // namespace

void setWriteFaultHook(std::function<bool(const fs::path&)> hook) { faultHook() = std::move(hook); }

sLoadResult writeFileChecked(const fs::path& file, std::string_view bytes) {
  if (faultHook() && faultHook()(file)) return failed(file, L"the file cannot be written", ENOSPC);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(file, L"the file cannot be created", errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return failed(file, L"the file cannot be written", e);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    return failed(file, L"the file cannot be flushed", e);
  }
  if (::close(fd) != 0) return failed(file, L"the file cannot be closed", errno);
  return sLoadResult::success();
}

sLoadResult replaceFolder(const fs::path& destination,
                          const std::function<sLoadResult(const fs::path&)>& fill) {
  std::error_code ec;
  fs::path parent = destination.parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) return failed(parent, L"the folder cannot be created", ec.value());
  }
  fs::path temp = freshSibling(destination, ".new-");
  if (!fs::create_directory(temp, ec) || ec) return failed(temp, L"the folder cannot be created", ec.value());
  auto drop = [](const fs::path& p) {
    std::error_code e;
    fs::remove_all(p, e);
  };
  sLoadResult r = fill(temp);
  if (!r) {
    drop(temp);
    return r;
  }
  fs::path old;
  if (fs::exists(destination, ec)) {
    old = freshSibling(destination, ".old-");
    fs::rename(destination, old, ec);
    if (ec) {
      drop(temp);
      return failed(destination, L"the old folder cannot be moved aside", ec.value());
    }
  }
  fs::rename(temp, destination, ec);
  if (ec) {
    int e = ec.value();
    if (!old.empty()) fs::rename(old, destination, ec);  // put the previous folder back
    drop(temp);
    return failed(destination, L"the new folder cannot be put in place", e);
  }
  if (!old.empty()) drop(old);
  return sLoadResult::success();
}

}  // namespace vh
