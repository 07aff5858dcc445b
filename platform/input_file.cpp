#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace plat {

namespace {
// What a file's mode says of it: nothing for a regular file, else the refusal.
const char* notAFileOfTheGame(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a folder, not a file";
  return "not a regular file (a pipe, a device or a socket)";
}

// The name itself a symbolic link to a file of another folder (the folders on the way may be
// links of the installation's own). Asked before the file is, so a link to a device is refused
// for where it leads.
// Why a symbolic link is not followed, or null for a file that is no link or one that stays in
// its folder.
const char* linkRefusal(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) return nullptr;
  std::error_code targetError, folderError, absoluteError;
  const fs::path target = fs::weakly_canonical(path, targetError);
  if (targetError == std::errc::too_many_symbolic_link_levels)
    return "a symbolic link that leads back to itself (a loop of links)";
  const fs::path folder = fs::weakly_canonical(fs::absolute(path, absoluteError).parent_path(), folderError);
  if (targetError || folderError || absoluteError || target.parent_path() != folder)
    return "a symbolic link that leads out of its folder";
  return nullptr;
}

// Below the working folder (the game folder), a folder on the way that is a link to anywhere but
// inside the folder that holds it: a scenario's folder of flags linked to another scenario, or
// out of the game. The game folder's own entries are the installation's, and may lead anywhere.
bool aFolderOnTheWayLeadsOut(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::current_path(ec);
  if (ec) return false;
  const fs::path full = fs::absolute(path, ec).lexically_normal();
  const fs::path below = full.lexically_relative(base);
  if (ec || below.empty() || *below.begin() == "..") return false;
  fs::path at = base / *below.begin();
  for (auto name = std::next(below.begin()); name != below.end() && std::next(name) != below.end(); ++name) {
    const fs::path holder = at;
    at /= *name;
    if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) continue;
    std::error_code targetError, holderError;
    const fs::path target = fs::canonical(at, targetError), inside = fs::canonical(holder, holderError);
    if (targetError || holderError) return true;
    if (std::mismatch(inside.begin(), inside.end(), target.begin(), target.end()).first != inside.end())
      return true;
  }
  return false;
}

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct sIdentityHash {
  size_t operator()(const FileIdentity& f) const {
    return std::hash<uint64_t>()(f.inode * 0x9E3779B97F4A7C15ull ^ f.device ^ f.size << 1 ^
                                 static_cast<uint64_t>(f.modified));
  }
};

// The files refused this session. Bounded: past it a refusal is given again from the file.
constexpr size_t kMostRememberedRefusals = 4096;
struct sRefusals {
  std::mutex lock;
  std::unordered_map<FileIdentity, std::string, sIdentityHash> reasons;
};
sRefusals& refusals() {
  static auto* r = new sRefusals;  // never destroyed: a decoding thread may outlive the exit
  return *r;
}
}  // namespace

void rememberRefusal(const FileIdentity& file, const std::string& reason) {
  if (file.inode == 0 || reason.empty()) return;
  sRefusals& r = refusals();
  std::lock_guard<std::mutex> guard(r.lock);
  if (r.reasons.size() < kMostRememberedRefusals) r.reasons.emplace(file, reason);
}

bool refusedBefore(const FileIdentity& file, std::string* reason) {
  sRefusals& r = refusals();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto it = r.reasons.find(file);
  if (it == r.reasons.end()) return false;
  if (reason) *reason = it->second;
  return true;
}

void forgetRefusals() {
  sRefusals& r = refusals();
  std::lock_guard<std::mutex> guard(r.lock);
  r.reasons.clear();
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      links_(other.links_),
      identity_(other.identity_),
      why_(std::move(other.why_)),
      refused_(other.refused_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    links_ = other.links_;
    identity_ = other.identity_;
    why_ = std::move(other.why_);
    refused_ = other.refused_;
  }
  return *this;
}

int InputFile::release() { return std::exchange(fd_, -1); }

bool InputFile::readAt(uint64_t offset, void* to, size_t bytes) const {
  auto* out = static_cast<char*>(to);
  for (size_t done = 0; done < bytes;) {
    const ssize_t n = ::pread(fd_, out + done, bytes - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

InputFile adoptInputFile(int fd) {
  InputFile f;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || notAFileOfTheGame(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    f.why_ = "it cannot be opened";
    return f;
  }
  f.fd_ = fd;
  f.size_ = static_cast<uint64_t>(st.st_size);
  f.links_ = static_cast<uint64_t>(st.st_nlink);
  f.identity_ = identityOf(st);
  return f;
}

InputFile openInputFile(const std::string& path, const InputRules& rules) {
  InputFile f;
  auto fail = [&](std::string why, bool refused) {
    f.why_ = std::move(why);
    f.refused_ = refused;
    return std::move(f);
  };
  if (const char* why = rules.linksAnywhere ? nullptr : linkRefusal(path)) return fail(why, true);
  if (!rules.linksAnywhere && aFolderOnTheWayLeadsOut(path))
    return fail("a folder on its way is a symbolic link that leads out of the folder holding it", true);
  // Asked first by name, so that no device is ever opened (opening one may act on it).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return fail(errno == ENOENT || errno == ENOTDIR ? "no such file" : "it cannot be opened", false);
  if (const char* why = notAFileOfTheGame(st.st_mode)) return fail(why, true);
  // Not blocking all the same: a FIFO put in the file's place since would hold the opening.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOENT ? "no such file" : "it cannot be opened", false);
  f.fd_ = fd;
  if (::fstat(fd, &st) != 0) {
    f = InputFile{};
    return fail("it cannot be opened", false);
  }
  if (const char* why = notAFileOfTheGame(st.st_mode)) {
    f = InputFile{};
    return fail(why, true);
  }
  if (static_cast<uint64_t>(st.st_size) > rules.mostBytes) {
    f = InputFile{};
    return fail("larger than " + std::to_string(rules.mostBytes) + " bytes", true);
  }
  // A regular file's reads never wait, with or without O_NONBLOCK: it is left on.
  f.size_ = static_cast<uint64_t>(st.st_size);
  f.links_ = static_cast<uint64_t>(st.st_nlink);
  f.identity_ = identityOf(st);
  if (std::string before; refusedBefore(f.identity_, &before)) {
    f = InputFile{};
    return fail(std::move(before), true);
  }
  return f;
}

}  // namespace plat
