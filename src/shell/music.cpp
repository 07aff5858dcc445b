#include "shell/music.h"

#include <algorithm>
#include <charconv>

#include "base/csv_rows.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "platform/audio.h"

namespace vh {

namespace {
std::unique_ptr<MusicManager> g_musicManager;  // main thread only

class PlatformStream : public iMusicStream {
 public:
  explicit PlatformStream(std::unique_ptr<plat::MusicStream> s) : s_(std::move(s)) {}
  void play() override { s_->play(); }
  void stop() override { s_->stop(); }
  bool isPlaying() const override { return s_->isPlaying(); }
  void setRepeat(bool repeat) override { s_->setRepeat(repeat); }
  void setVolume(float volume) override { s_->setVolume(volume); }
  std::string refusal() const override { return s_->refusal(); }

 private:
  std::unique_ptr<plat::MusicStream> s_;
};

// Both files name a few paths of the game's data a line: a real one holds a few kilobytes.
// Anything larger is refused unread (/dev/zero, or a file of gigabytes, as a playlist).
constexpr size_t kMostPlaylistBytes = size_t(256) << 10;
// A country's music is a handful of tracks: the lines after the hundredth are not read. A track
// is opened when its turn comes, so that one holds its file and decoder at a time.
constexpr int kMostPlaylistTracks = 100;
// Tracks refused one after another before the playlist is left silent: each costs its decoder up
// to its processor-time limit, and a playlist of such files would try them for good.
constexpr int kMostTracksRefusedInARow = 3;

// The files are read as text: a Windows line end loses its carriage return, nothing else is
// trimmed. Each call takes the next line off text; false when none is left.
bool readLine(std::string_view& text, std::string& line) {
  if (text.empty()) return false;
  const size_t end = text.find('\n');
  line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool isCommentOrEmpty(const std::string& line) { return line.empty() || line[0] == ';' || line[0] == '#'; }

// The whole text as a decimal int, or nothing.
std::optional<int> wholeInt(std::string_view text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}
}  // namespace

MusicStreamFactory platformMusicStreams() {
  return [](const std::filesystem::path& path) -> std::unique_ptr<iMusicStream> {
    std::string why;
    auto s = plat::openMusic(path.string(), &why);
    if (!s) {
      if (!why.empty()) logFileRefusal(path, widen(why));
      return nullptr;
    }
    return std::make_unique<PlatformStream>(std::move(s));
  };
}

std::optional<std::filesystem::path> musicDataPath(const std::string& gamePath) {
  std::wstring wide = fromCp1252(gamePath);
  if (wide.empty() || wide[0] == L'/' || wide[0] == L'\\' || (wide.size() > 1 && wide[1] == L':'))
    return std::nullopt;
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : wide + L"/") {
    if (c != L'/' && c != L'\\') {
      part += c;
      continue;
    }
    if (part == L"..") return std::nullopt;
    if (!part.empty() && part != L".") parts.push_back(part);
    part.clear();
  }
  // Tracks live below the data folder, whatever the spelling of its name.
  if (parts.size() < 2 || !equalsNoCase(parts[0], L"data")) return std::nullopt;
  return resolvePath(wide);
}

MusicManager::MusicManager(float volume, MusicStreamFactory streams)
    : streams_(std::move(streams)), volume_(std::clamp(volume, 0.0f, 1.0f)) {
  readPlaylistTable();
}

MusicManager::~MusicManager() = default;

void MusicManager::readPlaylistTable() {
  // A file that is there but refused is logged with its reason by the reader.
  const std::optional<std::string> bytes =
      readWholeFile(resolvePath(L"data/Music/playlists.csv"), kMostPlaylistBytes);
  if (!bytes) {
    logLine(stringBase().getText("error:_could_not_open_file_data/music/playlists.csv"));
    return;
  }
  // A row is the playlist's id and its file, which is the rest of the line, ';' and all.
  cCsvRows rows(*bytes, true);
  for (const sCsvRow& row : rows) {
    if (row.text.front() == ';') continue;  // a comment, as a line starting with '#'
    const std::string id = toCp1252(row.fields[0]);
    const std::string path(row.fields.size() < 2 ? std::string_view() : row.text.substr(id.size() + 1));
    if (path.empty()) continue;
    std::optional<int> number = wholeInt(id);
    if (!number) {
      logLine(L"data/Music/playlists.csv, line %d: the playlist id \"%s\" is not a number; line skipped",
              row.line, row.fields[0]);
      continue;
    }
    if (playlists_.emplace(*number, path).second)
      logLine(formatText("playlist_%d:_%s", *number, fromCp1252(path)));
  }
  if (sLoadResult r = rows.refusal(L"data/Music/playlists.csv"); !r) logFailure(r);
}

std::unique_ptr<iMusicStream> MusicManager::open(const std::string& gamePath) {
  std::optional<std::filesystem::path> real = musicDataPath(gamePath);
  if (!real) {
    logLine(L"MusicManager: %s is not a path inside the data folder; not played", fromCp1252(gamePath));
    return nullptr;
  }
  return streams_ ? streams_(*real) : nullptr;
}

bool MusicManager::selectPlaylist(int id) {
  auto it = playlists_.find(id);
  if (it == playlists_.end()) return false;
  if (id != currentPlaylist_) {
    loadPlaylist(it->second);
    currentPlaylist_ = id;
  }
  return true;
}

void MusicManager::loadPlaylist(const std::string& path) {
  playing_.reset();  // releasing a stream stops it
  tracks_.clear();
  currentTrack_ = -1;
  refusedInARow_ = 0;
  std::optional<std::filesystem::path> file = musicDataPath(path);
  std::optional<std::string> bytes;
  if (file) bytes = readWholeFile(*file, kMostPlaylistBytes);
  if (!bytes) {
    logLine(L"MusicManager: could not open the playlist %s", fromCp1252(path));
    return;
  }
  std::string_view text = *bytes;
  std::string line;
  for (int tracks = 0; readLine(text, line);) {
    if (isCommentOrEmpty(line)) continue;
    if (++tracks > kMostPlaylistTracks) {
      logLine(L"MusicManager: the playlist %s names more than %d tracks; those after the %dth are not played",
              fromCp1252(path), kMostPlaylistTracks, kMostPlaylistTracks);
      break;
    }
    if (!musicDataPath(line)) {
      logLine(L"MusicManager: %s is not a path inside the data folder; not played", fromCp1252(line));
      continue;
    }
    tracks_.push_back(line);
  }
  if (!tracks_.empty()) playTrack(tracks_.size() >= 2 ? randomInt(0, trackCount() - 1) : 0);
  if (tracks_.empty()) logLine(L"MusicManager: the playlist %s has no playable track", fromCp1252(path));
}

void MusicManager::playTrack(int index) {
  playing_.reset();
  currentTrack_ = -1;
  while (!tracks_.empty()) {
    index = std::min(index, trackCount() - 1);
    if (std::unique_ptr<iMusicStream> track = open(tracks_[index])) {
      track->setRepeat(false);
      track->setVolume(volume_);
      track->play();
      playing_ = std::move(track);
      currentTrack_ = index;
      return;
    }
    // The log text is the system's own, kept as it is on purpose.
    logLine(
        L"ERROR: nie uda\u010F\u017C\u02DDo si\u010F\u017C\u02DD otworzy\u010F\u017C\u02DD strumienia "
        L"audiere "
        L"do pliku %s",
        fromCp1252(tracks_[index]));
    tracks_.erase(tracks_.begin() + index);
  }
}

void MusicManager::update() {
  tellSpecificFileRefusal();
  if (currentPlaylist_ == -2 || currentTrack_ < 0 || !playing_) return;
  if (playing_->isPlaying()) return;
  if (const std::string why = playing_->refusal(); why.empty()) {
    refusedInARow_ = 0;
  } else {
    if (std::optional<std::filesystem::path> real = musicDataPath(tracks_[currentTrack_]))
      logFileRefusal(*real, widen(why));
    if (++refusedInARow_ >= kMostTracksRefusedInARow) {
      logLine(L"MusicManager: %d tracks of the playlist were refused one after another; it stays silent",
              refusedInARow_);
      playing_.reset();
      currentTrack_ = -1;
      return;
    }
  }
  playTrack(pickRandomTrack(currentTrack_));
}

int MusicManager::pickRandomTrack(int current) {
  const int count = trackCount();
  if (count <= 0) return -1;
  if (count == 1) return 0;
  int next;
  do next = randomInt(0, count - 1);
  while (next == current);
  return next;
}

void MusicManager::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (playing_) playing_->setVolume(volume_);
  if (specific_) specific_->setVolume(volume_);
}

void MusicManager::playSpecificFile(const std::string& path, bool repeat) {
  logLine(L"MusicManager: Open specific file");
  if (std::unique_ptr<iMusicStream> s = open(path)) {
    logLine(L"MusicManager: Set volume");
    s->setVolume(volume_);
    logLine(L"MusicManager: Play specific file");
    s->setRepeat(repeat);
    s->play();
    specific_ = std::move(s);
    specificPath_ = path;
    specificRefusalTold_ = false;
  }
  logLine(L"MusicManager: Done");
}

void MusicManager::tellSpecificFileRefusal() {
  // Its decoder refuses it beside the playing: told once, when it is known.
  if (!specific_ || specificRefusalTold_ || specific_->isPlaying()) return;
  const std::string why = specific_->refusal();
  if (why.empty()) return;
  specificRefusalTold_ = true;
  if (std::optional<std::filesystem::path> real = musicDataPath(specificPath_))
    logFileRefusal(*real, widen(why));
}

void MusicManager::stopSpecificFile() {
  tellSpecificFileRefusal();
  logLine(L"MusicManager: Stop specific file");
  if (specific_) {
    if (specific_->isPlaying()) {
      logLine(L"MusicManager: Really stop specific file");
      specific_->stop();
    }
    specific_.reset();
  }
  logLine(L"MusicManager: Done");
}

float configuredMusicVolume() { return settings().musicVolume; }

MusicManager* gMusicManager() { return g_musicManager.get(); }
void setMusicManager(std::unique_ptr<MusicManager> manager) { g_musicManager = std::move(manager); }

void muteMusic(bool mute) {
  if (MusicManager* m = gMusicManager()) m->setVolume(mute ? 0.0f : configuredMusicVolume());
}

}  // namespace vh
