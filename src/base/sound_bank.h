#pragma once
// The sound-effect bank: every effect of the program, loaded once at start-up from
// data\sound into 100 fixed slots and played at the sound-effect volume of the settings.
// Both threads play; playing only reads the table.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {
class Sound;
}

namespace vh {

enum eSoundSlot : int {
  kSoundAirStrike = 0,
  kSoundAirToAirCombat = 1,
  kSoundButtonClick = 2,
  kSoundCheckboxChanged = 3,
  kSoundComboboxChanged = 4,
  kSoundEditboxChanged = 5,
  kSoundEditboxString = 6,
  kSoundInfantryMarching = 7,
  kSoundItemClick = 10,
  kSoundLandCombat = 11,
  kSoundListboxDoubleClick = 12,
  kSoundListboxSelection = 13,
  kSoundNuclearAttack = 15,
  kSoundPlaneFlying = 16,
  kSoundRadiobuttonChanged = 17,
  kSoundScrolling = 18,
  kSoundShoreBombardment = 19,
  kSoundSliderChanged = 20,
  kSoundStrategicBombardment = 21,
  kSoundTankRolling = 22,
  kSoundTruckDriving = 23,
  kSoundDrumRoll = 24,
  kSoundNavalGun = 25,
  kSoundAirRecon = 26,
  kSoundStrategicDeployLand = 27,
  kSoundParadrop = 28,
  kSoundInvasion = 29,
  kSoundBuying = 30,
};

class cSoundBank {
 public:
  static constexpr int kSlots = 100;
  cSoundBank();
  ~cSoundBank();
  cSoundBank(const cSoundBank&) = delete;
  cSoundBank& operator=(const cSoundBank&) = delete;
  // The sound of a slot, or null (empty slot, failed file, slot out of range, or a file still
  // loading: it sounds once it is loaded). Never waits for the loading.
  plat::Sound* get(int slot) const;
  void set(int slot, std::unique_ptr<plat::Sound> sound);
  void releaseAll();

  struct sPending {
    int slot;
    std::wstring file;  // as logged
    std::string path;   // resolved by the caller
    int buffers;
  };
  // Decodes the files on a thread of their own, once the sound device's start is over, each
  // sounding as soon as it is loaded; the files that fail are logged as they do, after the
  // device's start when tellSoundStart (see initSoundBank).
  void loadInBackground(std::vector<sPending> files, bool tellSoundStart = false);
  // Waits at most `most` for the loading to end; true when it has. The device's failed start
  // is told (fatal) first.
  bool awaitLoading(std::chrono::milliseconds most) const;
  // Waits for the loading to end.
  void finishLoading() const;

 private:
  // On the loader's thread: the files in their order, within the effects' total
  // (limits::kMostSoundEffectSeconds), each published as it loads.
  void loadWithinTheTotal();
  void publish(int slot, std::unique_ptr<plat::Sound> sound) const;
  // The owners, written by the loader under loadLock_ and read through ready_.
  mutable std::unique_ptr<plat::Sound> sounds_[kSlots];
  mutable std::atomic<plat::Sound*> ready_[kSlots] = {};
  mutable std::mutex loadLock_;
  mutable std::condition_variable loaded_;
  mutable std::thread loader_;
  std::vector<sPending> pending_;
  mutable bool loading_ = false;               // under loadLock_
  mutable std::atomic<bool> stopping_{false};  // the loader stops after the file it decodes
  mutable bool startTold_ = true;              // under loadLock_
};

cSoundBank& soundBank();

// Fills the bank: audio device, then the 28 files in the order of their slots; a file that
// fails logs "Error while loading NAME!" and stays empty. The device opens and the files decode
// beside start-up, each sounding once loaded; the device's failed start is fatal (exit code 1)
// when the intro's end asks, while without a sound card the game plays silently, saying so in
// the log.
void initSoundBank();

// The files of the bank with their slots and simultaneous buffers.
struct sSoundFile {
  int slot;
  const wchar_t* file;
  int buffers;
};
const sSoundFile* soundBankFiles(int* count);

// Sound-effect volume 0..1 as hundredths of a decibel: truncate(volume * 10000 - 10000).
int sfxVolumeToHundredthsDb(float volume);
// The volume of the settings (Audio/SFXVolume / 100).
float sfxVolume();
// Plays a slot at the settings' volume: nothing for an empty slot; false when nothing sounded
// (empty slot or every buffer busy).
bool playSoundEffect(int slot);

}  // namespace vh
