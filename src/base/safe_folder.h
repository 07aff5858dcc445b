#pragma once
// Writing a folder of files so that a failure never costs the folder that was there before.
//
// replaceFolder fills a fresh temporary folder beside the destination; only when every file
// was written, flushed and closed without error is the old folder moved aside, the new one
// renamed into its place and the old one removed. Any failure removes the temporary folder,
// leaves the destination as it was and is returned to the caller.
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/load_result.h"

namespace vh {

// One whole file: created, written, flushed to disk and closed, every step checked. The
// message names the file.
sLoadResult writeFileChecked(const std::filesystem::path& file, std::string_view bytes);

// fill gets the temporary folder and writes its files there (with writeFileChecked).
sLoadResult replaceFolder(const std::filesystem::path& destination,
                          const std::function<sLoadResult(const std::filesystem::path& temporary)>& fill);

// Tests inject a failure: the hook sees each file before it is written; true makes that write
// fail as a full disk would. An empty function removes the hook.
void setWriteFaultHook(std::function<bool(const std::filesystem::path&)> hook);

}  // namespace vh
