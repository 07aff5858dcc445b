#include "base/sound_bank.h"

#include "base/fatal.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "platform/audio.h"
#include "platform/framework.h"

namespace vh {

namespace {
const sSoundFile kFiles[] = {
    {kSoundAirStrike, L"AirStrike.wav", 1},
    {kSoundAirToAirCombat, L"AirToAirCombat.wav", 1},
    {kSoundButtonClick, L"ButtonClick.wav", 3},
    {kSoundCheckboxChanged, L"CheckboxChanged.wav", 3},
    {kSoundComboboxChanged, L"ComboboxChanged.wav", 1},
    {kSoundEditboxChanged, L"EditboxChanged.wav", 5},
    {kSoundEditboxString, L"EditboxString.wav", 1},
    {kSoundInfantryMarching, L"InfantryMarching.wav", 1},
    {kSoundItemClick, L"ItemClick.wav", 3},
    {kSoundLandCombat, L"LandCombat.wav", 3},
    {kSoundListboxDoubleClick, L"ListboxDoubleClick.wav", 3},
    {kSoundListboxSelection, L"ListboxSelection.wav", 3},
    {kSoundNuclearAttack, L"NuclearAttack.wav", 1},
    {kSoundPlaneFlying, L"PlaneFlying.wav", 1},
    {kSoundRadiobuttonChanged, L"RadiobuttonChanged.wav", 3},
    {kSoundScrolling, L"Scrolling.wav", 1},
    {kSoundShoreBombardment, L"ShoreBombardment.wav", 1},
    {kSoundSliderChanged, L"SliderChanged.wav", 1},
    {kSoundStrategicBombardment, L"StrategicBombardment.wav", 1},
    {kSoundTankRolling, L"TankRolling.wav", 1},
    {kSoundTruckDriving, L"TruckDriving.wav", 1},
    {kSoundDrumRoll, L"drum_roll.wav", 1},
    {kSoundNavalGun, L"NavalGun.wav", 1},
    {kSoundAirRecon, L"AirRecon.wav", 1},
    {kSoundStrategicDeployLand, L"StrategicDeployLand.wav", 1},
    {kSoundParadrop, L"Paradrop.wav", 1},
    {kSoundInvasion, L"Invasion.wav", 1},
    {kSoundBuying, L"Buying.wav", 1},
};
}  // namespace

cSoundBank::cSoundBank() = default;

cSoundBank::~cSoundBank() {
  stopping_ = true;
  plat::stopLoadingSounds();  // the effect being decoded is given up at once
  if (loader_.joinable()) loader_.join();
  // The audio device may be gone at the end of the process: the sounds are only forgotten.
  for (auto& s : sounds_) (void)s.release();
}

plat::Sound* cSoundBank::get(int slot) const {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return ready_[slot].load(std::memory_order_acquire);
}

void cSoundBank::publish(int slot, std::unique_ptr<plat::Sound> sound) const {
  if (slot < 0 || slot >= kSlots) return;
  ready_[slot].store(sound.get(), std::memory_order_release);
  sounds_[slot] = std::move(sound);
}

void cSoundBank::set(int slot, std::unique_ptr<plat::Sound> sound) {
  finishLoading();
  publish(slot, std::move(sound));
}

void cSoundBank::releaseAll() {
  stopping_ = true;
  plat::stopLoadingSounds();  // the effect being decoded is given up at once
  finishLoading();
  stopping_ = false;
  for (int slot = 0; slot < kSlots; ++slot) publish(slot, nullptr);
}

namespace {
// Once the device's start is over: it failed even on the silent driver (fatal, as the rules
// have it).
void tellFailedSoundStart() {
  if (!plat::audioReady()) fatalExit(1, stringBase().getText("error_initializing_directsound._exiting."));
}
}  // namespace

void cSoundBank::loadInBackground(std::vector<sPending> files, bool tellSoundStart) {
  finishLoading();
  std::lock_guard<std::mutex> guard(loadLock_);
  pending_ = std::move(files);
  loading_ = true;
  startTold_ = !tellSoundStart;
  loader_ = std::thread([this, tellSoundStart] {
    plat::waitForAudio();
    // Without a sound card the game runs on silently rather than refusing to start.
    if (tellSoundStart && plat::audioSilent())
      logLine(L"No sound device could be opened (%S): the game plays without sound",
              plat::audioSilentReason().c_str());
    if (plat::audioReady()) loadWithinTheTotal();
    plat::forgetThreadState();
    std::lock_guard<std::mutex> g(loadLock_);
    loading_ = false;
    loaded_.notify_all();
  });
}

void cSoundBank::loadWithinTheTotal() {
  constexpr uint64_t kTotal = uint64_t{limits::kMostSoundEffectSeconds} * plat::kMixerFramesASecond;
  const std::string longer = "the sound effects in all would last longer than " +
                             std::to_string(limits::kMostSoundEffectSeconds) + " s";
  uint64_t used = 0;
  for (const sPending& file : pending_) {
    if (stopping_) return;
    // The first effects keep their room: one past what is left stays silent.
    const plat::EffectRoom room{std::min(kTotal - used, plat::kLongestEffectFrames),
                                kTotal - used < plat::kLongestEffectFrames ? longer : std::string()};
    std::string why;
    std::unique_ptr<plat::Sound> sound = plat::loadSound(file.path, file.buffers, &why, room);
    if (!sound) {
      if (stopping_) return;  // given up, not refused
      logLine(L"Error while loading %s!", file.file.c_str());
      if (!why.empty()) logFileRefusal(file.path, widen(why));
      continue;
    }
    used += sound->frames();
    std::lock_guard<std::mutex> g(loadLock_);
    publish(file.slot, std::move(sound));
  }
}

bool cSoundBank::awaitLoading(std::chrono::milliseconds most) const {
  std::unique_lock<std::mutex> guard(loadLock_);
  if (!startTold_) {
    startTold_ = true;
    guard.unlock();
    plat::waitForAudio();
    tellFailedSoundStart();
    guard.lock();
  }
  const bool done = loaded_.wait_for(guard, most, [this] { return !loading_; });
  if (done && loader_.joinable()) loader_.join();
  return done;
}

void cSoundBank::finishLoading() const { awaitLoading(std::chrono::hours(24)); }

cSoundBank& soundBank() {
  static cSoundBank bank;
  return bank;
}

const sSoundFile* soundBankFiles(int* count) {
  if (count) *count = static_cast<int>(std::size(kFiles));
  return kFiles;
}

void initSoundBank() {
  cSoundBank& bank = soundBank();
  bank.releaseAll();
  // Start-up began the device's start already (nothing is done when it is begun or open).
  plat::initAudioInBackground();
  // Decoding the effects is the longest step of start-up before its first frame.
  std::vector<cSoundBank::sPending> files;
  for (const sSoundFile& f : kFiles) {
    const std::wstring gamePath = std::wstring(L"data\\sound\\") + f.file;
    files.push_back({f.slot, f.file, resolvePath(gamePath).string(), f.buffers});
  }
  bank.loadInBackground(std::move(files), true);
}

int sfxVolumeToHundredthsDb(float volume) { return static_cast<int>(volume * 10000.0f - 10000.0f); }

float sfxVolume() { return settings().sfxVolume.load(std::memory_order_relaxed); }

bool playSoundEffect(int slot) {
  plat::Sound* s = soundBank().get(slot);
  if (!s) return false;
  return s->play(sfxVolumeToHundredthsDb(sfxVolume()));
}

}  // namespace vh
