#pragma once
// MusicManager: the background music. Either one specific file (the intro jingles, the menu
// loop, the credits music) or a playlist of tracks played in random order, one playlist per
// country, listed in "data/Music/playlists.csv". Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vh {

// A streamed music file as the manager uses it.
class iMusicStream {
 public:
  virtual ~iMusicStream() = default;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  virtual void setRepeat(bool repeat) = 0;
  virtual void setVolume(float volume) = 0;  // 0..1
  // Why the file was refused once it was tried (its decoder refused it, or ended on it past a
  // limit or in a crash); empty while it plays or when it ended for another reason.
  virtual std::string refusal() const { return {}; }
};
// Opens a file (a real path) as a stream; null when it cannot be opened.
using MusicStreamFactory = std::function<std::unique_ptr<iMusicStream>(const std::filesystem::path&)>;
// Streams of the platform's mixer.
MusicStreamFactory platformMusicStreams();

class MusicManager {
 public:
  // volume 0..1: Audio/MusicVolume / 100. Reads "data/Music/playlists.csv".
  explicit MusicManager(float volume, MusicStreamFactory streams = platformMusicStreams());
  ~MusicManager();
  MusicManager(const MusicManager&) = delete;
  MusicManager& operator=(const MusicManager&) = delete;

  // False when no playlist has that id. Selecting the current playlist leaves the music playing.
  bool selectPlaylist(int id);
  // Replaces the tracks with those of a playlist file and starts one of them: a track is opened
  // when it is played, never all at once.
  void loadPlaylist(const std::string& path);
  // Every frame of the game screen: a finished track is followed by another.
  void update();
  // 0 for a single track; otherwise a random index other than current.
  int pickRandomTrack(int current);

  // Stores the volume and sets it on everything that plays.
  void setVolume(float volume);
  float getVolume() const { return volume_; }

  void playSpecificFile(const std::string& path, bool repeat);
  void stopSpecificFile();

  int currentTrack() const { return currentTrack_; }
  int currentPlaylist() const { return currentPlaylist_; }
  int trackCount() const { return static_cast<int>(tracks_.size()); }
  const std::map<int, std::string>& playlists() const { return playlists_; }
  bool hasSpecificFile() const { return specific_ != nullptr; }

 private:
  void readPlaylistTable();
  std::unique_ptr<iMusicStream> open(const std::string& gamePath);
  // Opens the track at index (or the last) and plays it; one that does not open is told and
  // dropped from the playlist, and the next is tried until one plays or none is left.
  void playTrack(int index);
  void tellSpecificFileRefusal();

  MusicStreamFactory streams_;
  std::vector<std::string> tracks_;        // the playlist's paths, those that failed dropped
  std::unique_ptr<iMusicStream> playing_;  // the current track, the only one open
  int currentTrack_ = -1;
  int refusedInARow_ = 0;  // tracks refused one after another since one played
  float volume_;
  std::map<int, std::string> playlists_;
  int currentPlaylist_ = -2;
  std::unique_ptr<iMusicStream> specific_;
  std::string specificPath_;  // the game's path of the specific file
  bool specificRefusalTold_ = false;
};

// A path named by a music data file, resolved inside the game's data folder; nothing for an
// absolute path, one that climbs with "..", or one outside "data".
std::optional<std::filesystem::path> musicDataPath(const std::string& gamePath);

// The process-wide instance, null until start-up creates it; freed at exit or when replaced.
MusicManager* gMusicManager();
void setMusicManager(std::unique_ptr<MusicManager> manager);

// Silences the music (volume 0) or brings back the configured music volume.
void muteMusic(bool mute);
// The configured music volume (0..1) that muteMusic(false) restores.
float configuredMusicVolume();

}  // namespace vh
