#pragma once
// Writing a folder of files so that a failure never costs the folder that was there before.
//
// replaceFolder fills a fresh temporary folder beside the destination; only when every file
// was written, made durable and closed without error, and the folder's names too, is the old
// folder moved aside, the new one renamed into its place, the parent synced and the old one
// removed. Where the file system can exchange two names in one step, the new folder and the old
// one are exchanged; otherwise a process ended between the two renames leaves the old folder
// hidden beside the destination, and recoverInterruptedFolders puts it back at the next start.
// Any failure before the swap removes the temporary folder, leaves the destination as it was and
// is returned to the caller; a parent that cannot be synced after the swap is returned as
// eLoadFailure::Unconfirmed: the new folder is in place, the previous one gone.
//
// While a replacement's hidden folders exist it holds a shared lock on the parent folder, which
// the kernel releases when the process ends, however it ends; recoverInterruptedFolders leaves a
// parent that another running process is writing in.
//
// A replacement waits only for its own files (each one's data synced), never for everything
// the file system holds: a sync of the whole file system also wrote out the log renamed just
// before an autosave, or whatever another program wrote, for tens of milliseconds.
// startFolderReplacement leaves even that wait to a thread of its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/load_result.h"

namespace vh {

// The longest destination name (bytes of its UTF-8 form) replaceFolder takes: a file name holds
// at most 255 bytes, and the hidden temporary folders beside it add 14 to the name.
constexpr size_t kMaxReplacedFolderNameBytes = 255 - 14;

// One whole file: created, written, flushed to disk and closed, every step checked. The
// message names the file. Inside a folder being filled the bytes are kept as they are given:
// a file handed over as a temporary costs no copy, and shared bytes are only referred to (their
// owner leaves them as they are until the replacement has ended). A file larger than the game
// reads (kMaxReadBytes) is refused before anything is written: the game writes none it could not
// read back.
sLoadResult writeFileChecked(const std::filesystem::path& file, std::string bytes);
sLoadResult writeFileChecked(const std::filesystem::path& file, std::shared_ptr<const std::string> bytes);

// fill gets the temporary folder and writes its files there (with writeFileChecked). A
// destination name longer than kMaxReplacedFolderNameBytes, or an existing destination that is
// read-only, is refused at once with the reason, before anything is written. check, when given,
// runs on the calling thread once fill's files are in the temporary folder (written, not yet
// synced) and before anything is swapped: its refusal removes the temporary folder and leaves the
// destination as it was.
using FolderStep = std::function<sLoadResult(const std::filesystem::path& temporary)>;
sLoadResult replaceFolder(const std::filesystem::path& destination, const FolderStep& fill,
                          const FolderStep& check = {});

// The same, but only fill runs on the calling thread, and the files it writes are kept in memory:
// writing them, making them durable and putting the folder in place run on a thread of their own,
// so the caller never waits for the disk. A replacement still in flight is waited for first, so
// replacements land in the order they were started. Returns a refusal or fill's failure at once
// (nothing is started then), else success as soon as the files are handed over; the thread logs a
// failure of its own, and takeFinishedReplacement gives it. What the player is told of it is the
// caller's: the outcome is only reported here.
// check runs as replaceFolder's does, on the calling thread, before the rest is handed over.
sLoadResult startFolderReplacement(const std::filesystem::path& destination, const FolderStep& fill,
                                   const FolderStep& check = {});
// Waits until the replacement in flight, if any, has ended: every later replacement, a load and
// the end of the process come after it (the process's exit handlers wait too).
void waitForFolderReplacements();
// The outcome of the last replacement started by startFolderReplacement, once it has ended, and
// only once; nothing while it is in flight or when it was taken.
std::optional<sLoadResult> takeFinishedReplacement();

// The hidden folders of interrupted replacements in parent: an old folder whose destination is
// missing is put back under its name, every other one (half-written new folders, old folders
// of a finished swap) is removed. Returns how many were handled. Run at start-up on the saves.
// A parent in which another running process is writing is left as it is (0).
int recoverInterruptedFolders(const std::filesystem::path& parent);

// What keeps files from being made in folder (created when missing), as words that follow the
// folder's name: "cannot be created", "is not a folder", "cannot be read", "cannot be written",
// each with the system's reason, or that its file system is read-only. Nothing when it is usable.
// systemError, when given, gets the system's error number of the trouble.
std::optional<std::wstring> unusableFolder(const std::filesystem::path& folder, int* systemError = nullptr);

// Flushes a file just written through fd to disk, counted; inside a folder that replaceFolder
// is filling it does nothing, since the replacement syncs every file of the folder before the
// folder is put in place. False with errno set.
bool flushWrittenFile(int fd);

// The sync calls made so far: one a file written alone; a folder's replacement makes one for each
// of its files, one for the folder's names and one for its parent after the rename.
uint64_t syncCallCount();

// The steps in which a replacement reaches the disk, in their order: each file written and its
// data synced, the folder's names synced, the folder put in place, the parent synced.
enum class eFolderStep { kWriteFile, kSyncFile, kSyncFolder, kPutInPlace, kSyncParent };

// Tests take the two-rename path as on a file system without the exchange.
bool& exchangeRefused();

// Tests inject a failure: the hook sees each file before it is written; true makes that write
// fail as a full disk would. An empty function removes the hook.
void setWriteFaultHook(std::function<bool(const std::filesystem::path&)> hook);
// Tests watch a replacement's steps, on the thread that takes them, with the file or folder of
// each: true makes that step fail as the disk would. It replaces the write hook above; setting
// either waits for a replacement in flight.
void setFolderStepHook(std::function<bool(eFolderStep, const std::filesystem::path&)> hook);

}  // namespace vh
