#pragma once
// cSaveGameWriter: writes a saved game's files in their fixed order. It keeps no state; the
// game object holds one.
//
// A save never costs the previous one: the files go into a fresh folder beside the destination,
// each written, flushed and closed with its errors checked, and the folder is swapped in by
// rename only when all succeeded; then the old folder goes. So no file of an earlier save
// survives in the new one. A failure (full disk, read-only folder, a refused name) is returned
// and told to the player; the game goes on. The autosave of an end of turn waits for the disk on
// a thread of their own; every other save, and a load, waits for such a save still in flight.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/load_result.h"
#include "base/process_end.h"

namespace vh {

class cGra;
struct sSavePlace;

class cSaveGameWriter {
 public:
  // An ordinary save (or autosave) under "Saves" of the user data folder, in the folder of the
  // name lower-cased. A save from the dialog tells the player "save_game_successfull" with the
  // name as typed; an autosave tells nothing on success. Any failure is told.
  sLoadResult saveGame(std::wstring_view name, bool autosave) const;
  // A play-by-e-mail save under "PBEM Saves", in the folder of the game's play-by-e-mail name.
  // Its failure is told by the writer, or, with tell false, left to the caller (the hand-over
  // tells it in its own message).
  sLoadResult savePbemGame(std::wstring_view name, bool tell = true) const;
  // The same into folder, which keeps its own name: a loaded game's hand-over replaces the folder
  // it came from, whatever game name its Info.ini holds. A folder without a plain name of its
  // own (none, or hidden) is refused.
  sLoadResult savePbemGameIn(const std::filesystem::path& folder, std::wstring_view name,
                             bool tell = true) const;
  // The autosave of a human end of turn. The files are made here, from the game as it is, and
  // the disk is waited for on a thread of their own, so the turn goes on at once. Nothing is told
  // on success; a refused name or a failure while the files are made is told by the next frame's
  // tellFinishedSave (after the end of the turn has closed the dialogs open then), a failure on
  // the disk by the frame's tellFinishedSave once it has ended; at the next start when the game
  // ends first.
  sLoadResult autosaveInBackground(std::wstring_view name) const;
  // Tells the player of an autosave refused or failed on the disk, once it has ended. Every frame asks;
  // every later save waits for the one in flight and asks first.
  static void tellFinishedSave();
  // The step of every end of the process (the window closed, the process ended, "save and exit",
  // a fatal error; see base/process_end.h), before the game and its dialogs go: an autosave still
  // in flight is waited for, and every failure the player has not read (not yet told, or its
  // dialog never closed with its OK) is kept for the next start, naming the save, its turn and
  // the reason. True when one was written there; false when there was none, or the file could
  // not be written (the log then holds them).
  static bool keepUntoldSaveFailure();
  // A failure its caller tells in a message of its own: kept for the next start as notice says
  // it, until that message is closed with its OK (the callback given back runs then), or a later
  // save into folder lands.
  static std::function<void()> keepUntilRead(std::wstring notice, const std::filesystem::path& folder);
  // The string-base key of what the player can do about a failed save, by the system's error
  // number of the failure (sLoadResult::systemError): a full disk, a read-only disk or folder, a
  // disk that reported an error, or anything else.
  static const char* adviceKey(int systemError);
  // The reason of a failed play-by-e-mail save into folder in the player's words: no log prefix,
  // and the save's own folder named for the hidden one it is made in.
  static std::wstring failureReason(const sLoadResult& r, const std::filesystem::path& folder);
  // Whether the ordinary save folder of that name exists (false for a refused name).
  bool saveExists(std::wstring_view name) const;
  // The name of the save a save of that name would replace (the name it was saved under, which
  // may differ in letter case), or nothing when there is none.
  std::optional<std::wstring> existingSave(std::wstring_view name) const;
  // The play-by-e-mail game a new game of that name would replace, by the name it has (its save's
  // Save/PBEMGameName, else the name given): a save in the name's folder under root, or the name's
  // record in repoFile (repo.dat). Nothing when there is none.
  static std::optional<std::wstring> pbemGameReplaced(std::wstring_view name,
                                                      const std::filesystem::path& root,
                                                      const std::filesystem::path& repoFile);
  // The files of the table, in order, into an existing folder; stops at the first failure.
  // The saved Info.ini is based on the Info.ini of the game's scenario folder, or on infoIniBase
  // when given (a tool re-writing a folder keeps that folder's own file); it keeps saveName, the
  // save's name as given, when there is one.
  sLoadResult writeAllFiles(const std::filesystem::path& folder,
                            const std::filesystem::path* infoIniBase = nullptr,
                            std::wstring_view saveName = {}) const;
  // A whole save into destination (a folder path), through a fresh folder and a swap.
  sLoadResult writeSaveFolder(const std::filesystem::path& destination,
                              std::wstring_view saveName = {}) const;

  // Whether a save is read back by the game's loader before it is put in place: always in play;
  // tests of the writer's own steps, whose games are made in memory of no installed scenario,
  // turn it off.
  static bool& readsSavesBack();

  // The folders the saves go to (tests point them elsewhere): "Saves" and "PBEM Saves" in the
  // user data folder unless set.
  static void setSaveRoots(std::filesystem::path saves, std::filesystem::path pbemSaves);
  static std::filesystem::path savesRoot();
  static std::filesystem::path pbemSavesRoot();

 private:
  // Waits for a save in flight, then places this one; a refusal is logged and told. The save's
  // folder in root is named by the save's name, or ownFolder when given.
  sLoadResult saveInto(const std::filesystem::path& root, std::wstring_view name, bool pbem, bool background,
                       bool tell, const std::wstring* ownFolder = nullptr) const;
  // The name's and the folder's checks, then the folder written, or handed to its thread.
  sLoadResult placeSave(const sSavePlace& place, std::wstring_view name, bool pbem, bool background) const;
};

// The save writer's step at every end of the process; the shell installs it.
class cSaveWriterProcessEnd final : public iProcessEnd {
 public:
  void beforeProcessEnds() override { cSaveGameWriter::keepUntoldSaveFailure(); }
};

}  // namespace vh
