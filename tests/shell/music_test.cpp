// The music manager over a fake stream factory: playlists, their table, track paths, volume
// and the specific file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/random.h"
#include "base/text.h"
#include "platform/audio.h"
#include "shell/music.h"
#include "test_paths.h"
#include "test_util.h"
#include "wav_bytes.h"

using namespace vh;

namespace {

// What the fake streams did, by file name.
struct FakeFile {
  int opens = 0;
  int plays = 0;
  int stops = 0;
  bool playing = false;
  bool repeat = false;
  float volume = -1;
  std::string refusal;  // given once the file is tried, as its decoder refuses it
};

class FakeStream : public iMusicStream {
 public:
  explicit FakeStream(FakeFile& f) : f_(f) {}
  ~FakeStream() override { f_.playing = false; }
  void play() override {
    ++f_.plays;
    f_.playing = true;
  }
  void stop() override {
    ++f_.stops;
    f_.playing = false;
  }
  bool isPlaying() const override { return f_.playing; }
  void setRepeat(bool repeat) override { f_.repeat = repeat; }
  void setVolume(float volume) override { f_.volume = volume; }
  std::string refusal() const override { return f_.refusal; }

 private:
  FakeFile& f_;
};

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    std::filesystem::create_directories(dir_ / "data" / "Music");
    seedRandom(7);
  }
  void TearDown() override { clearQueuedRandomDraws(); }

  // Files named here open; any other name fails like a missing file.
  MusicStreamFactory factory(std::vector<std::string> openable) {
    for (const auto& n : openable) files_[n];
    return [this](const std::filesystem::path& p) -> std::unique_ptr<iMusicStream> {
      requested_.push_back(p);
      auto it = files_.find(p.filename().string());
      if (it == files_.end()) return nullptr;
      ++it->second.opens;
      return std::make_unique<FakeStream>(it->second);
    };
  }
  void table(const std::string& text) { vhtest::writeFile(dir_ / "data" / "Music" / "playlists.csv", text); }
  void playlist(const std::string& name, const std::string& text) {
    vhtest::writeFile(dir_ / "data" / "Music" / name, text);
  }
  // The index of the playing track's file, by the order given.
  static int playingOf(const std::map<std::string, FakeFile>& files, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i)
      if (files.at(names[i]).playing) return static_cast<int>(i);
    return -1;
  }

  vhtest::TempDir dir_{true};
  std::map<std::string, FakeFile> files_;
  std::vector<std::filesystem::path> requested_;
};

TEST_F(Music, AOneTrackPlaylistPlaysItsTrackAgainEachTimeItEnds) {
  table("-1;data/Music/one.txt\n");
  playlist("one.txt", "data/Music/a.ogg\n");
  MusicManager m(0.5f, factory({"a.ogg"}));
  ASSERT_TRUE(m.selectPlaylist(-1));
  EXPECT_EQ(files_["a.ogg"].plays, 1);
  EXPECT_FALSE(files_["a.ogg"].repeat);
  for (int i = 2; i <= 4; ++i) {
    m.update();  // still playing: nothing happens
    EXPECT_EQ(files_["a.ogg"].plays, i - 1);
    files_["a.ogg"].playing = false;  // the track ends
    m.update();
    EXPECT_EQ(files_["a.ogg"].plays, i);
    EXPECT_EQ(m.currentTrack(), 0);
  }
}

// Tracks whose decoders refuse them, one after another: each refusal is logged with the file and
// its reason, and after the third the playlist stays silent, said once, instead of trying each
// track again. A track that plays between refusals starts the count again.
TEST_F(Music, APlaylistWhoseTracksAreRefusedInARowStaysSilentAndSaysSoOnce) {
  table("3;data/Music/bad.txt\n");
  playlist("bad.txt", "data/Music/a.ogg\ndata/Music/b.ogg\ndata/Music/c.ogg\ndata/Music/d.ogg\n");
  const std::vector<std::string> names = {"a.ogg", "b.ogg", "c.ogg", "d.ogg"};
  MusicManager m(1.0f, factory(names));
  for (const std::string& n : names) files_[n].refusal = "takes more than 10 s of processor time";
  files_["d.ogg"].refusal.clear();
  ASSERT_TRUE(m.selectPlaylist(3));
  int tried = 0;
  for (int i = 0; i < 50 && m.currentTrack() >= 0; ++i) {
    const int now = playingOf(files_, names);
    ASSERT_NE(now, -1);
    files_[names[now]].playing = false;  // refused, or ended
    if (files_[names[now]].refusal.empty())
      tried = 0;
    else
      ++tried;
    m.update();
  }
  EXPECT_EQ(m.currentTrack(), -1);
  EXPECT_EQ(tried, 3);
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"is not read: takes more than 10 s of processor time"), std::wstring::npos)
      << toUtf8(log);
  const std::wstring silent = L"3 tracks of the playlist were refused one after another; it stays silent";
  ASSERT_NE(log.find(silent), std::wstring::npos) << toUtf8(log);
  EXPECT_EQ(log.find(silent), log.rfind(silent));
  m.update();  // silent: nothing is tried again
  EXPECT_EQ(playingOf(files_, names), -1);
}

// The menu's music refused by its decoder: told once with the file and the reason, by the game's
// updates or when it is stopped, whichever comes first.
TEST_F(Music, ASpecificFileItsDecoderRefusedIsToldOnce) {
  MusicManager m(1.0f, factory({"menu.ogg"}));
  m.playSpecificFile("data/Music/menu.ogg", true);
  files_["menu.ogg"].refusal = "takes more than 1 GB to decode";
  m.update();  // still playing: nothing known yet
  const std::wstring told = L"menu.ogg is not read: takes more than 1 GB to decode";
  EXPECT_EQ(vhtest::readLogText().find(told), std::wstring::npos);
  files_["menu.ogg"].playing = false;
  m.update();
  m.update();
  m.stopSpecificFile();
  const std::wstring log = vhtest::readLogText();
  ASSERT_NE(log.find(told), std::wstring::npos) << toUtf8(log);
  EXPECT_EQ(log.find(told), log.rfind(told));
}

TEST_F(Music, AThreeTrackPlaylistNeverPlaysATrackTwiceInARow) {
  table("3;data/Music/three.txt\n");
  playlist("three.txt", "data/Music/a.ogg\ndata/Music/b.ogg\ndata/Music/c.ogg\n");
  const std::vector<std::string> names = {"a.ogg", "b.ogg", "c.ogg"};
  MusicManager m(1.0f, factory(names));
  ASSERT_TRUE(m.selectPlaylist(3));
  EXPECT_EQ(m.trackCount(), 3);
  int last = playingOf(files_, names);
  ASSERT_EQ(last, m.currentTrack());
  std::set<int> seen = {last};
  for (int i = 0; i < 200; ++i) {
    files_[names[last]].playing = false;
    m.update();
    const int now = playingOf(files_, names);
    ASSERT_NE(now, -1);
    ASSERT_NE(now, last) << "after " << i << " tracks";
    seen.insert(now);
    last = now;
  }
  // randomInt reaches its upper bound only on the generator's maximum, so the last track
  // comes up far more rarely than the others.
  EXPECT_GE(seen.size(), 2u);
}

TEST_F(Music, PickRandomTrackDrawsAgainUntilTheTrackDiffers) {
  table("1;data/Music/two.txt\n");
  playlist("two.txt", "data/Music/a.ogg\ndata/Music/b.ogg\n");
  MusicManager m(1.0f, factory({"a.ogg", "b.ogg"}));
  ASSERT_TRUE(m.selectPlaylist(1));
  // randomInt(0, 1) gives 1 only for the generator's maximum: two draws of 0 are rejected.
  queueRandomDraws({0, 0, 32767});
  EXPECT_EQ(m.pickRandomTrack(0), 1);
}

TEST_F(Music, SelectingTheCurrentPlaylistLeavesTheMusicPlaying) {
  table("1;data/Music/x.txt\n2;data/Music/y.txt\n");
  playlist("x.txt", "data/Music/a.ogg\n");
  playlist("y.txt", "data/Music/b.ogg\n");
  MusicManager m(1.0f, factory({"a.ogg", "b.ogg"}));
  EXPECT_EQ(m.currentPlaylist(), -2);
  EXPECT_FALSE(m.selectPlaylist(5));
  EXPECT_EQ(m.currentPlaylist(), -2);
  ASSERT_TRUE(m.selectPlaylist(1));
  ASSERT_TRUE(m.selectPlaylist(1));
  EXPECT_EQ(files_["a.ogg"].opens, 1);
  EXPECT_EQ(files_["a.ogg"].plays, 1);
  EXPECT_TRUE(files_["a.ogg"].playing);
  ASSERT_TRUE(m.selectPlaylist(2));  // another playlist replaces the tracks, which stop
  EXPECT_FALSE(files_["a.ogg"].playing);
  EXPECT_TRUE(files_["b.ogg"].playing);
  EXPECT_EQ(m.currentPlaylist(), 2);
}

TEST_F(Music, PlaylistTableLineRules) {
  struct Case {
    std::string line;
    std::map<int, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"7;data/Music/p.txt", {{7, "data/Music/p.txt"}}},
      {";7;data/Music/p.txt", {}},  // a comment
      {"#7;data/Music/p.txt", {}},
      {"7;", {}},  // no path
      {"7", {}},   // no semicolon
      {"", {}},
      {"-1;data/Music/d.txt\r", {{-1, "data/Music/d.txt"}}},  // a Windows line end
      {"7;a b ", {{7, "a b "}}},                              // nothing is trimmed
      {" 7;data/Music/p.txt", {}},                            // not a number as a whole: skipped
      {"7x;data/Music/p.txt", {}},
      {"99999999999;data/Music/p.txt", {}},
      {"7;first\n7;second", {{7, "first"}}},  // the first path of an id stays
      {"1;a;b", {{1, "a;b"}}},
  };
  for (const Case& c : cases) {
    table(c.line + "\n");
    MusicManager m(1.0f, factory({}));
    EXPECT_EQ(m.playlists(), c.expected) << c.line;
  }
  table(" 7;data/Music/p.txt\n");
  vhtest::resetLog(dir_);
  MusicManager m(1.0f, factory({}));
  EXPECT_NE(vhtest::readLogText().find(L"line 1: the playlist id \" 7\" is not a number"),
            std::wstring::npos);
}

TEST_F(Music, WithoutThePlaylistTableNoPlaylistIsSelected) {
  MusicManager m(1.0f, factory({"a.ogg"}));
  EXPECT_NE(vhtest::readLogText().find(L"error:_could_not_open_file_data/music/playlists.csv"),
            std::wstring::npos);
  EXPECT_FALSE(m.selectPlaylist(-1));
  m.update();
  EXPECT_EQ(m.currentTrack(), -1);
}

TEST_F(Music, TrackPathsStayInsideTheDataFolder) {
  table("1;data/Music/p.txt\n2;../p.txt\n");
  playlist("p.txt",
           "/etc/hosts\n"
           "data/../a.ogg\n"
           "../data/Music/a.ogg\n"
           "C:\\a.ogg\n"
           "Music/a.ogg\n"
           "data/Music/missing.ogg\n"
           "; a comment\n"
           "\n"
           "DATA\\music\\a.ogg\n");
  MusicManager m(1.0f, factory({"a.ogg"}));
  ASSERT_TRUE(m.selectPlaylist(1));
  files_["a.ogg"].playing = false;  // the next track is opened as its turn comes
  m.update();
  EXPECT_EQ(m.trackCount(), 1);
  // Only the two paths inside data reached the factory.
  std::set<std::string> asked;
  for (const auto& p : requested_) asked.insert(p.filename().string());
  EXPECT_EQ(asked, (std::set<std::string>{"missing.ogg", "a.ogg"}));
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"MusicManager: /etc/hosts is not a path inside the data folder; not played"),
            std::wstring::npos);
  EXPECT_NE(
      log.find(L"ERROR: nie uda\u010F\u017C\u02DDo si\u010F\u017C\u02DD otworzy\u010F\u017C\u02DD strumienia "
               L"audiere do pliku data/Music/missing.ogg"),
      std::wstring::npos);
  // A playlist file outside data is not read.
  EXPECT_TRUE(m.selectPlaylist(2));
  EXPECT_EQ(m.trackCount(), 0);
  EXPECT_NE(vhtest::readLogText().find(L"MusicManager: could not open the playlist ../p.txt"),
            std::wstring::npos)
      << vhtest::readLogText();
}

// The table and the playlists are outside input: what is no file (a FIFO would hold the game
// at a black window, /dev/zero would be read for ever) or is larger than any real one is
// refused with the file's name and the reason, and the game goes on without that music.
TEST_F(Music, PlaylistFilesThatAreNoFilesOrTooLargeAreRefusedWithTheReason) {
  const std::filesystem::path music = dir_ / "data" / "Music";
  const std::string tooLarge = std::string(300000, '#') + "\n1;data/Music/p.txt\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* file;
    const wchar_t* why;
    bool tableRead;
  } cases[] = {
      {"the table a FIFO",
       [&] {
         std::filesystem::remove(music / "playlists.csv");
         ASSERT_EQ(mkfifo((music / "playlists.csv").c_str(), 0600), 0);
       },
       "playlists.csv", L"not a regular file (a pipe, a device or a socket)", false},
      {"the table too large", [&] { table(tooLarge); }, "playlists.csv", L"larger than 262144 bytes", false},
      {"the playlist a FIFO", [&] { ASSERT_EQ(mkfifo((music / "p.txt").c_str(), 0600), 0); }, "p.txt",
       L"not a regular file (a pipe, a device or a socket)", true},
      {"the playlist /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", music / "p.txt"); },
       "p.txt", L"a symbolic link that leads out of its folder", true},
      {"the playlist too large",
       [&] { playlist("p.txt", std::string(300000, ';') + "\ndata/Music/a.ogg\n"); }, "p.txt",
       L"larger than 262144 bytes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(music / "playlists.csv");
    std::filesystem::remove(music / "p.txt");
    table("1;data/Music/p.txt\n");
    c.make();
    vhtest::resetLog(dir_);
    MusicManager m(1.0f, factory({"a.ogg"}));
    EXPECT_EQ(m.selectPlaylist(1), c.tableRead);
    EXPECT_EQ(m.trackCount(), 0);
    const std::wstring log = vhtest::readLogText();
    EXPECT_NE(log.find(widen(c.file) + L" is not read: " + c.why), std::wstring::npos) << toUtf8(log);
    EXPECT_NE(log.find(c.tableRead ? L"MusicManager: could not open the playlist data/Music/p.txt"
                                   : L"error:_could_not_open_file_data/music/playlists.csv"),
              std::wstring::npos)
        << toUtf8(log);
  }
}

// A playlist names a handful of tracks: the lines after the hundredth are not read (10,000 of
// them took 23 s and 2.7 GB), and of those a track is opened as its turn comes, one at a time
// (a hundred opened at once held a cover picture each: 2.7 GB).
TEST_F(Music, APlaylistOpensOneTrackOfAtMostAHundred) {
  table("1;data/Music/many.txt\n");
  std::string lines;
  std::vector<std::string> names;
  for (int i = 0; i < 10000; ++i) {
    const std::string number = std::to_string(i);
    names.push_back("t" + number + ".ogg");
    lines += "data/Music/" + names.back() + "\n";
  }
  playlist("many.txt", lines);
  MusicManager m(1.0f, factory(names));
  ASSERT_TRUE(m.selectPlaylist(1));
  ASSERT_EQ(requested_.size(), 1u);
  EXPECT_EQ(m.trackCount(), 100);
  const int first = m.currentTrack();
  files_[names[static_cast<size_t>(first)]].playing = false;
  m.update();
  EXPECT_EQ(requested_.size(), 2u);
  EXPECT_NE(m.currentTrack(), first);
  int open = 0;
  for (const std::string& n : names) open += files_[n].playing ? 1 : 0;
  EXPECT_EQ(open, 1);
  EXPECT_NE(vhtest::readLogText().find(L"MusicManager: the playlist data/Music/many.txt names more than 100 "
                                       L"tracks; those after the 100th are not played"),
            std::wstring::npos);
}

TEST_F(Music, APlaylistWithoutAPlayableTrackPlaysNothing) {
  table("1;data/Music/none.txt\n");
  playlist("none.txt", "data/Music/gone.ogg\n# nothing else\n");
  MusicManager m(1.0f, factory({}));
  ASSERT_TRUE(m.selectPlaylist(1));
  EXPECT_EQ(m.currentTrack(), -1);
  m.update();  // no track to follow: nothing, and no endless drawing
  EXPECT_EQ(m.currentTrack(), -1);
  EXPECT_EQ(m.pickRandomTrack(-1), -1);
  EXPECT_NE(
      vhtest::readLogText().find(L"MusicManager: the playlist data/Music/none.txt has no playable track"),
      std::wstring::npos);
}

TEST_F(Music, VolumeZeroSilencesThePlaylistAndTheSpecificFileAtOnce) {
  table("1;data/Music/p.txt\n");
  playlist("p.txt", "data/Music/a.ogg\ndata/Music/b.ogg\n");
  MusicManager m(0.8f, factory({"a.ogg", "b.ogg", "jingle.wav"}));
  m.setVolume(0.25f);  // set before the playlist: its tracks start at it
  ASSERT_TRUE(m.selectPlaylist(1));
  const std::vector<std::string> names = {"a.ogg", "b.ogg"};
  const std::string playing = names.at(static_cast<size_t>(m.currentTrack()));
  EXPECT_FLOAT_EQ(files_[playing].volume, 0.25f);
  m.playSpecificFile("data/Music/jingle.wav", true);
  EXPECT_FLOAT_EQ(files_["jingle.wav"].volume, 0.25f);
  m.setVolume(0.0f);
  EXPECT_EQ(files_[playing].volume, 0.0f);
  EXPECT_EQ(files_["jingle.wav"].volume, 0.0f);
  files_[playing].playing = false;  // the next track opens at the volume set
  m.update();
  EXPECT_EQ(files_[names.at(static_cast<size_t>(m.currentTrack()))].volume, 0.0f);
  EXPECT_EQ(m.getVolume(), 0.0f);
  m.setVolume(1.5f);  // held as 0..1
  EXPECT_EQ(m.getVolume(), 1.0f);
}

TEST_F(Music, SpecificFilePlaysAndStopsWithItsLogLines) {
  MusicManager m(0.5f, factory({"IntroLogo.wav"}));
  vhtest::resetLog(dir_);
  m.playSpecificFile("data/music/IntroLogo.wav", false);
  EXPECT_TRUE(m.hasSpecificFile());
  EXPECT_TRUE(files_["IntroLogo.wav"].playing);
  EXPECT_FALSE(files_["IntroLogo.wav"].repeat);
  m.stopSpecificFile();
  EXPECT_FALSE(m.hasSpecificFile());
  EXPECT_EQ(files_["IntroLogo.wav"].stops, 1);
  m.playSpecificFile("data/music/missing.wav", true);  // only the surrounding lines
  EXPECT_FALSE(m.hasSpecificFile());
  m.stopSpecificFile();
  const std::wstring expected =
      L"MusicManager: Open specific file\n"
      L"MusicManager: Set volume\n"
      L"MusicManager: Play specific file\n"
      L"MusicManager: Done\n"
      L"MusicManager: Stop specific file\n"
      L"MusicManager: Really stop specific file\n"
      L"MusicManager: Done\n"
      L"MusicManager: Open specific file\n"
      L"MusicManager: Done\n"
      L"MusicManager: Stop specific file\n"
      L"MusicManager: Done\n";
  std::wstring lines;
  const std::wstring log = vhtest::readLogText();
  for (size_t start = 0, end; (end = log.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    std::wstring line = log.substr(start, end - start);
    lines += line.substr(line.find(L"]   ") + 4) + L"\n";
  }
  EXPECT_EQ(lines, expected);
}

TEST(MusicDataPath, AcceptsOnlyPathsBelowData) {
  vhtest::TempDir dir(true);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"data/Music/a.ogg", true},
      {"data\\Music\\a.ogg", true},
      {"Data/a.ogg", true},
      {"./data/a.ogg", true},
      {"data", false},
      {"data/", false},
      {"data/../a.ogg", false},
      {"data/Music/../../x", false},
      {"/data/a.ogg", false},
      {"\\data\\a.ogg", false},
      {"C:/data/a.ogg", false},
      {"music/a.ogg", false},
      {"database/a.ogg", false},
      {"dat/a.ogg", false},
      {"", false},
  };
  for (const auto& [path, ok] : cases) EXPECT_EQ(musicDataPath(path).has_value(), ok) << path;
}

TEST(MusicPlatform, StreamsOfTheMixerOpenTheSampleTracks) {
  const std::filesystem::path track =
      std::filesystem::path(vhtest::gameDir()) / "data" / "Music" / "march.ogg";
  ASSERT_TRUE(std::filesystem::exists(track));
  MusicStreamFactory streams = platformMusicStreams();
  // Without an opened mixer nothing opens; the manager then runs on without music.
  if (!plat::audioReady()) {
    EXPECT_EQ(streams(track), nullptr);
    ASSERT_TRUE(plat::initAudio());
  }
  std::unique_ptr<iMusicStream> s = streams(track);
  ASSERT_NE(s, nullptr);
  s->setVolume(0.0f);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(streams("no/such/file.ogg"), nullptr);
  s.reset();  // a stream goes before the mixer it plays on
  plat::shutdownAudio();
}

// A track that is a FIFO is refused with its name and the reason, and the playlist plays the
// others: the opening never waits for a writer (that would hold a full loading bar for good).
TEST(MusicPlatform, ATrackThatIsNoFileIsRefusedAndTheOthersPlay) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  const std::filesystem::path music = dir / "data" / "Music";
  std::filesystem::create_directories(music);
  vhtest::writeFile(music / "playlists.csv", "1;data/Music/p.txt\n");
  vhtest::writeFile(music / "p.txt", "data/Music/fifo.ogg\ndata/Music/a.wav\n");
  ASSERT_EQ(mkfifo((music / "fifo.ogg").c_str(), 0600), 0);
  vhtest::writeFile(music / "a.wav", vhtest::wavOfSeconds(0.5, 2));
  ASSERT_TRUE(plat::initAudio());
  {
    MusicManager m(0.0f);
    ASSERT_TRUE(m.selectPlaylist(1));
    // The FIFO is tried when its turn comes: at once, or once a.wav's half second is over.
    for (int i = 0; i < 300 && m.trackCount() > 1; ++i) {
      m.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(m.trackCount(), 1);
    const std::wstring log = vhtest::readLogText();
    EXPECT_NE(log.find(L"fifo.ogg is not read: not a regular file (a pipe, a device or a socket)"),
              std::wstring::npos)
        << toUtf8(log);
    EXPECT_NE(log.find(L"otworzy\u010F\u017C\u02DD strumienia audiere do pliku data/Music/fifo.ogg"),
              std::wstring::npos);
  }
  plat::shutdownAudio();
}

}  // namespace

namespace {

// A playlist id is a country ID: each of the sample's playlists is named after its country.
TEST(MusicSample, PlaylistIdsAreTheSampleCountries) {
  std::map<int, std::string> names;
  std::istringstream countries(
      vhtest::readFile(vhtest::gameDir() + "/data/scenarios/Sample1939/countries.csv"));
  for (std::string line; std::getline(countries, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
    std::string name = line.substr(b + 1, c - b - 1);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    names[std::stoi(line.substr(0, a))] = name;
  }
  std::istringstream table(vhtest::readFile(vhtest::gameDir() + "/data/Music/playlists.csv"));
  int lists = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const int id = std::stoi(line.substr(0, line.find(';')));
    if (id == -1) continue;
    ASSERT_TRUE(names.count(id)) << line;
    EXPECT_NE(line.find("/" + names[id] + ".txt"), std::string::npos) << line;
    ++lists;
  }
  EXPECT_GT(lists, 0);
}

}  // namespace
