#pragma once
// The one opener of every file the program reads: pictures, fonts, effects, music and movies
// here, and through vh::readWholeFile every data file and save. A file is opened without
// blocking, since opening a FIFO that nobody writes waits for a writer for good, and it is
// refused unless it is a regular file: a FIFO, a device (/dev/zero never ends), a socket or a
// folder is no file of the game. A file of the game is refused, too, when it is larger than its
// reader takes, or a symbolic link that leads out of its folder: a received scenario or save
// would otherwise bring any file of the disk into the game.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The most a file of the game holds unless its reader says otherwise: far above any file of the
// game, far below a flood.
inline constexpr uint64_t kLargestInputFile = uint64_t{64} << 20;

// What a reader lets through besides a regular file.
struct InputRules {
  uint64_t mostBytes = kLargestInputFile;  // a larger file is refused before it is read
  // A symbolic link is followed only to a file of its own folder. The system's fonts and the
  // user's own settings are the exceptions: a distribution or the user links them from anywhere.
  bool linksAnywhere = false;
};

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }    // when it was opened
  uint64_t links() const { return links_; }  // its hard links
  // Hands the descriptor over: the caller closes it.
  int release();

  // Why it did not open: "no such file" and "it cannot be opened", which the readers' own
  // messages tell, or a refusal (a folder, no regular file, a link out of its folder, too
  // large), which they log with the name.
  const std::string& why() const { return why_; }
  bool refused() const { return refused_; }

  // The bytes at offset, all of them; false on an error or a file shorter than that.
  bool readAt(uint64_t offset, void* to, size_t bytes) const;

 private:
  friend InputFile openInputFile(const std::string& path, const InputRules& rules);
  int fd_ = -1;
  uint64_t size_ = 0, links_ = 0;
  std::string why_;
  bool refused_ = false;
};

// Opens a file (a real path) for reading; see InputFile and InputRules for what is refused, with
// the reasons "a symbolic link that leads out of its folder" and "larger than N bytes".
InputFile openInputFile(const std::string& path, const InputRules& rules = {});

}  // namespace plat
