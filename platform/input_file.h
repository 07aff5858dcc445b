#pragma once
// The one opener of every file the program reads: pictures, fonts, effects, music and movies
// here, and through vh::readWholeFile every data file and save. A file is opened without
// blocking, since opening a FIFO that nobody writes waits for a writer for good, and it is
// refused unless it is a regular file: a FIFO, a device (/dev/zero never ends), a socket or a
// folder is no file of the game. A file of the game is refused, too, when it is larger than its
// reader takes, or a symbolic link that leads out of its folder: a received scenario or save
// would otherwise bring any file of the disk into the game. Below the working folder (the game
// folder) a folder on the way that is a link is held the same way: it leads into the folder that
// holds it, or the file is refused; the game folder's own entries are the installation's, linked
// from anywhere.
//
// A file that a reader refused for what it holds is remembered for the session by its identity,
// so that its other names (hard and symbolic links) and every later asker are refused at once
// with the same reason instead of reading it again.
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

// One file on the disk whatever its name: its device and inode, with its size and the time it was
// last written, so that a file written anew is another.
struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified = 0;  // nanoseconds
  bool operator==(const FileIdentity&) const = default;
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
  const FileIdentity& identity() const { return identity_; }
  // Hands the descriptor over: the caller closes it.
  int release();

  // Why it did not open: "no such file" and "it cannot be opened", which the readers' own
  // messages tell, or a refusal (a folder, no regular file, a link out of its folder or a folder
  // on its way that is one, too large, or what a reader refused it for before), which they log
  // with the name.
  const std::string& why() const { return why_; }
  bool refused() const { return refused_; }

  // The bytes at offset, all of them; false on an error or a file shorter than that.
  bool readAt(uint64_t offset, void* to, size_t bytes) const;

 private:
  friend InputFile openInputFile(const std::string& path, const InputRules& rules);
  friend InputFile adoptInputFile(int fd);
  int fd_ = -1;
  uint64_t size_ = 0, links_ = 0;
  FileIdentity identity_;
  std::string why_;
  bool refused_ = false;
};

// Opens a file (a real path) for reading; see InputFile and InputRules for what is refused, with
// the reasons "a symbolic link that leads out of its folder" and "larger than N bytes".
InputFile openInputFile(const std::string& path, const InputRules& rules = {});

// A descriptor another process opened through openInputFile and handed over (the decoder's): it
// is taken as it is when it is a regular file, and closed with the result.
InputFile adoptInputFile(int fd);

// A reader's refusal of the file for what it holds (not for its caller's bounds or the memory
// left), kept for the rest of the session; the first reason of a file is the one kept.
void rememberRefusal(const FileIdentity& file, const std::string& reason);
// The reason the file was refused before, when it was.
bool refusedBefore(const FileIdentity& file, std::string* reason = nullptr);
// Forgets every refusal (a test's or a fuzzer's next round).
void forgetRefusals();

}  // namespace plat
