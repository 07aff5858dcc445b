#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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
bool leadsOutOfItsFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) return false;
  std::error_code targetError, folderError, absoluteError;
  const fs::path target = fs::weakly_canonical(path, targetError);
  const fs::path folder = fs::weakly_canonical(fs::absolute(path, absoluteError).parent_path(), folderError);
  return targetError || folderError || absoluteError || target.parent_path() != folder;
}
}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      links_(other.links_),
      why_(std::move(other.why_)),
      refused_(other.refused_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    links_ = other.links_;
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

InputFile openInputFile(const std::string& path, const InputRules& rules) {
  InputFile f;
  auto fail = [&](std::string why, bool refused) {
    f.why_ = std::move(why);
    f.refused_ = refused;
    return std::move(f);
  };
  if (!rules.linksAnywhere && leadsOutOfItsFolder(path))
    return fail("a symbolic link that leads out of its folder", true);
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
  return f;
}

}  // namespace plat
