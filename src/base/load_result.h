#pragma once
// sLoadResult: what every data-file reader and writer returns. Success, or a failure with a
// message that names the file and the line, record, hex or column. What went wrong is told
// by the kind, never by the text: callers choose their fatal path by kind. A message of
// several lines is logged one line each (logFailure, fatalDataError).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vh {

enum class eLoadFailure : uint8_t {
  None,
  CannotOpen,   // the file is missing or cannot be read
  Malformed,    // the file was read; its contents are refused
  CannotWrite,  // a writer could not create or fill its file
  Unconfirmed,  // a writer's files are in place, but the system did not confirm they reached the disk
};

struct [[nodiscard]] sLoadResult {
  eLoadFailure failure = eLoadFailure::None;
  std::wstring message;  // empty on success
  // The system's error number of the call that failed (errno), 0 when it was no system call's
  // (a refused name, a malformed file): what the player can do about it depends on it.
  int systemError = 0;

  static sLoadResult success() { return {}; }
  static sLoadResult cannotOpen(std::wstring text) { return {eLoadFailure::CannotOpen, std::move(text)}; }
  static sLoadResult malformed(std::wstring text) { return {eLoadFailure::Malformed, std::move(text)}; }
  static sLoadResult cannotWrite(std::wstring text) { return {eLoadFailure::CannotWrite, std::move(text)}; }

  bool ok() const { return failure == eLoadFailure::None; }
  explicit operator bool() const { return ok(); }
};

// Writes the message to the console log, one log line per line of the message.
void logFailure(const sLoadResult& result);
void logLinesOf(std::wstring_view text);

}  // namespace vh
