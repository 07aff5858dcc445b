// What follows the device: texture slots, the resource manager's fonts and textures, drawing
// through a dialog; and the sound bank on the dummy audio driver.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/sound_bank.h"
#include "countries/country.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "gui/texture_cache.h"
#include "gui/texture_slot.h"
#include "platform/audio.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_util.h"
#include "wav_bytes.h"

using namespace vh;

namespace {

void writePng(const std::filesystem::path& p, int w, int h, uint32_t colour) {
  std::filesystem::create_directories(p.parent_path());
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, colour);
  ASSERT_TRUE(plat::savePng(p.string(), px.data(), w, h));
}

// A device with the GUI's device callbacks, in a game folder of its own.
class GuiDevice : public ::testing::Test {
 protected:
  GuiDevice() : dir_(true) {}
  void SetUp() override {
    vhtest::resetLog(dir_);
    // Dialogs made earlier asked for the atlas: the device fails without it.
    writePng(dir_ / "data" / "gfx" / "GUI.png", 8, 8, 0xFFFFFFFFu);
    setGuiOnlyDeviceCallbacks();
    startDevice();
  }
  void TearDown() override {
    releaseGlobalTextureSlots();
    plat::destroyWindowAndDevice();
    plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
  }
  void startDevice() {
    ASSERT_TRUE(plat::createWindow(L"test", 320, 200, false));
    ASSERT_EQ(plat::createDevice(), plat::kOk);
  }
  vhtest::TempDir dir_;
};

}  // namespace

TEST_F(GuiDevice, TextureSlotsLoadAndFail) {
  writePng(dir_ / "data" / "gfx" / "Pic.png", 16, 8, 0xFF00FF00u);
  cTextureSlot slot;
  struct Case {
    const wchar_t* path;
    int kind;
    bool ok, texture;
    const wchar_t* log;
  } cases[] = {
      {L"data\\gfx\\pic.png", 1, true, true, L"Loading file \"data\\gfx\\pic.png\" (1) [OK]"},
      {L"data\\gfx\\none.png", 1, false, false, L"Loading file \"data\\gfx\\none.png\" (1) [FAILED]"},
      {L"data\\gfx\\pic.png", 2, true, true, nullptr},  // blank 256 x 256
      {L"kept\\path.png", 0, true, false, nullptr},     // cleared, the path kept
  };
  for (const Case& c : cases) {
    const HRESULT hr = slot.load(c.path, c.kind, 1);
    EXPECT_EQ(!FAILED(hr), c.ok) << toUtf8(c.path);
    EXPECT_EQ(slot.texture != nullptr, c.texture) << toUtf8(c.path);
    EXPECT_EQ(slot.path, c.path);
    if (c.log) {
      EXPECT_NE(vhtest::readLogText().find(c.log), std::wstring::npos) << toUtf8(c.log);
    }
  }
  EXPECT_EQ(slot.load(L"x", 7, 1), cTextureSlot::kUnknownKind);
  EXPECT_EQ(slot.texture, nullptr);
  EXPECT_EQ(slot.getKind(), 20);
  ASSERT_EQ(slot.load(L"data\\gfx\\Pic.png", 1, 1), S_OK);
  EXPECT_EQ(plat::textureWidth(slot.texture.get()), 16);
  EXPECT_EQ(slot.getKind(), 0);
  slot.release();
  EXPECT_EQ(slot.texture, nullptr);
  EXPECT_TRUE(slot.path.empty());
  EXPECT_EQ(slot.kind, 0);
}

TEST_F(GuiDevice, SlotsComeBackAfterTheDeviceIsMadeAgain) {
  writePng(dir_ / "data" / "gfx" / "Atlas.png", 64, 32, 0xFFFF0000u);
  cTextureSlot& file = globalTextureSlot(kSlotAtlas);
  cTextureSlot& blank = globalTextureSlot(4);
  ASSERT_EQ(file.load(L"data\\gfx\\Atlas.png", 1, 1), S_OK);
  ASSERT_EQ(blank.createBlank(512, 512), S_OK);
  EXPECT_EQ(plat::textureWidth(blank.texture.get()), 512);
  EXPECT_EQ(blank.kind, cTextureSlot::KIND_BLANK);

  // A reset keeps everything.
  ASSERT_EQ(plat::resetDevice(), plat::kOk);
  EXPECT_TRUE(plat::textureValid(file.texture.get()));

  plat::destroyWindowAndDevice();
  EXPECT_EQ(file.texture, nullptr);
  EXPECT_EQ(blank.texture, nullptr);
  EXPECT_EQ(file.path, L"data\\gfx\\Atlas.png");
  startDevice();
  ASSERT_NE(file.texture, nullptr);  // reloaded from its file
  EXPECT_TRUE(plat::textureValid(file.texture.get()));
  EXPECT_EQ(plat::textureWidth(file.texture.get()), 64);
  ASSERT_NE(blank.texture, nullptr);  // a blank slot comes back 256 x 256
  EXPECT_EQ(plat::textureWidth(blank.texture.get()), 256);
  EXPECT_EQ(plat::textureHeight(blank.texture.get()), 256);
  // The end of a game empties every slot.
  releaseGlobalTextureSlots();
  EXPECT_EQ(file.texture, nullptr);
  EXPECT_EQ(blank.kind, 0);
}

TEST_F(GuiDevice, ResourceManagerSharesFontsAndTextures) {
  cDialogResourceManager* rm = getDialogResourceManager();
  const int a = rm->addFont(L"DejaVu Sans", 14, 400);
  EXPECT_EQ(rm->addFont(L"dejavu SANS", 14, 400), a);
  EXPECT_NE(rm->addFont(L"DejaVu Sans", 14, 700), a);
  EXPECT_NE(rm->addFont(L"DejaVu Sans", 15, 400), a);
  EXPECT_NE(rm->getFontNode(a)->font, nullptr);  // made at once while a device exists
  const int t = rm->addTexture(L"data\\gfx\\GUI.png");
  const int count = rm->textureNodeCount();
  EXPECT_EQ(rm->addTexture(L"DATA\\GFX\\gui.png"), t);
  EXPECT_EQ(rm->textureNodeCount(), count);
  EXPECT_EQ(rm->getTextureNode(t)->width, 8);
  // Across a new device the indexes stay and the objects come back.
  plat::destroyWindowAndDevice();
  EXPECT_EQ(rm->getFontNode(a)->font, nullptr);
  EXPECT_EQ(rm->getTextureNode(t)->texture, nullptr);
  startDevice();
  EXPECT_NE(rm->getFontNode(a)->font, nullptr);
  EXPECT_NE(rm->getTextureNode(t)->texture, nullptr);
}

TEST_F(GuiDevice, AFileIsDecodedOnceForTheDialogsAndASlot) {
  cDialogResourceManager* rm = getDialogResourceManager();
  const int node = rm->addTexture(L"data\\gfx\\GUI.png");
  ASSERT_NE(rm->getTextureNode(node)->texture, nullptr);
  const int loads = sharedTextureLoads();
  cTextureSlot& atlas = globalTextureSlot(kSlotAtlas);
  ASSERT_EQ(atlas.load(L"data\\gfx\\gui.png", cTextureSlot::KIND_FILE, 1), S_OK);
  EXPECT_EQ(sharedTextureLoads(), loads) << "the dialogs' atlas is taken, not loaded again";
  EXPECT_EQ(atlas.texture.get(), rm->getTextureNode(node)->texture.get());
  // The slot's release leaves the dialogs' texture alone.
  atlas.release();
  EXPECT_TRUE(plat::textureValid(rm->getTextureNode(node)->texture.get()));
  ASSERT_EQ(atlas.load(L"data\\gfx\\GUI.png", cTextureSlot::KIND_FILE, 1), S_OK);
  // A new device: both come back, again sharing one texture.
  plat::destroyWindowAndDevice();
  EXPECT_EQ(atlas.texture, nullptr);
  EXPECT_EQ(rm->getTextureNode(node)->texture, nullptr);
  startDevice();
  ASSERT_TRUE(plat::textureValid(atlas.texture.get()));
  EXPECT_EQ(atlas.texture.get(), rm->getTextureNode(node)->texture.get());
  // A file written anew at the same path is another picture.
  writePng(dir_ / "data" / "gfx" / "Pic.png", 16, 8, 0xFF00FF00u);
  cTextureSlot first, second;
  ASSERT_EQ(first.load(L"data\\gfx\\Pic.png", cTextureSlot::KIND_FILE, 1), S_OK);
  writePng(dir_ / "data" / "gfx" / "Pic.png", 32, 8, 0xFF00FF00u);
  ASSERT_EQ(second.load(L"data\\gfx\\Pic.png", cTextureSlot::KIND_FILE, 1), S_OK);
  EXPECT_EQ(plat::textureWidth(first.texture.get()), 16);
  EXPECT_EQ(plat::textureWidth(second.texture.get()), 32);
}

// One file is one texture under all its names: forty flags that are links to one picture hold
// that picture once.
TEST_F(GuiDevice, LinksToOneFileShareItsTexture) {
  const std::filesystem::path flags = dir_ / "data" / "scenarios" / "Linked" / "Flags";
  writePng(flags / "Real.png", 16, 16, 0xFF0000FFu);
  std::filesystem::create_symlink("Real.png", flags / "Alpha.png");
  std::filesystem::create_symlink("Real.png", flags / "Beta.png");
  std::filesystem::create_hard_link(flags / "Real.png", flags / "Gamma.png");
  const int loads = sharedTextureLoads();
  cTextureSlot slots[4];
  const wchar_t* names[] = {L"Real", L"Alpha", L"Beta", L"Gamma"};
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(slots[i].load(wformat(L"data\\scenarios\\Linked\\Flags\\%s.png", names[i]).c_str(), 1, 1),
              S_OK);
  EXPECT_EQ(sharedTextureLoads(), loads + 1);
  for (const cTextureSlot& slot : slots) EXPECT_EQ(slot.texture.get(), slots[0].texture.get());
}

// A scenario's folder of flags that is a link is kept to the scenario as a file's link is to its
// folder: one leading out (to another scenario's flags) is refused, told, and the game's own flag
// is shown; one leading to a folder of the scenario is read.
TEST_F(GuiDevice, AFolderOfFlagsLinkedOutOfItsScenarioIsRefused) {
  const std::filesystem::path scenarios = dir_ / "data" / "scenarios";
  writePng(scenarios / "Other" / "Flags" / "Alpha.png", 16, 16, 0xFF0000FFu);
  writePng(scenarios / "Inside" / "Art" / "Alpha.png", 24, 24, 0xFF0000FFu);
  writePng(dir_ / "data" / "gfx" / "Flags" / "Alpha.png", 128, 128, 0xFF00FF00u);
  std::filesystem::create_directories(scenarios / "Out");
  std::filesystem::create_directory_symlink(std::filesystem::path("..") / "Other" / "Flags",
                                            scenarios / "Out" / "Flags");
  std::filesystem::create_directory_symlink("Art", scenarios / "Inside" / "Flags");
  const std::pair<const wchar_t*, int> cases[] = {{L"Out", 128}, {L"Inside", 24}};
  for (const auto& [scenario, width] : cases) {
    cCountry alpha;
    alpha.name = L"Alpha";
    alpha.loadFlagTexture(scenario);
    ASSERT_NE(alpha.flagTexture, nullptr) << toUtf8(scenario);
    EXPECT_EQ(plat::textureWidth(alpha.flagTexture->texture.get()), width) << toUtf8(scenario);
  }
  EXPECT_NE(vhtest::readLogText().find(L"Alpha.png is not read: a folder on its way is a symbolic link that "
                                       L"leads out of the folder holding it"),
            std::wstring::npos)
      << toUtf8(vhtest::readLogText());
}

// A flag is drawn from its top-left 128 x 85 pixels: a scenario's flag past the flags' own side
// is refused, told, and the game's own flag of the country is shown in its place.
TEST_F(GuiDevice, AFlagPastItsSideIsRefusedForTheGamesOwn) {
  writePng(dir_ / "data" / "scenarios" / "Large" / "Flags" / "Alpha.png", limits::kLargestFlagSide + 1, 1,
           0xFF0000FFu);
  writePng(dir_ / "data" / "gfx" / "Flags" / "Alpha.png", 128, 128, 0xFF00FF00u);
  writePng(dir_ / "data" / "scenarios" / "Large" / "Flags" / "Beta.png", limits::kLargestFlagSide,
           limits::kLargestFlagSide, 0xFF0000FFu);
  cCountry alpha, beta;
  alpha.name = L"Alpha";
  beta.name = L"Beta";
  alpha.loadFlagTexture(L"Large");
  beta.loadFlagTexture(L"Large");
  ASSERT_NE(alpha.flagTexture, nullptr);
  EXPECT_EQ(plat::textureWidth(alpha.flagTexture->texture.get()), 128);
  EXPECT_NE(vhtest::readLogText().find(
                L"Alpha.png is not read: 257 x 1 pixels, more than the game takes (256 x 256)"),
            std::wstring::npos);
  ASSERT_NE(beta.flagTexture, nullptr);
  EXPECT_EQ(plat::textureWidth(beta.flagTexture->texture.get()), limits::kLargestFlagSide);
}

// A scenario's flag that only its decoder refuses (its header is sound) gives way, once refused,
// to the game's own flag of the country, as one refused from its header does.
TEST_F(GuiDevice, AFlagItsDecoderRefusesGivesWayToTheGamesOwn) {
  const std::filesystem::path flag = dir_ / "data" / "scenarios" / "Broken" / "Flags" / "Alpha.png";
  writePng(flag, 64, 64, 0xFF0000FFu);
  std::string bytes = vhtest::readFile(flag);
  bytes[bytes.size() - 20] ^= 0x55;  // inside its pixels: their checksum no longer matches
  vhtest::writeFile(flag, bytes);
  writePng(dir_ / "data" / "gfx" / "Flags" / "Alpha.png", 128, 128, 0xFF00FF00u);
  cCountry alpha;
  alpha.name = L"Alpha";
  alpha.loadFlagTexture(L"Broken");
  EXPECT_EQ(plat::textureWidth(alpha.getFlagTexture()), 64);
  ASSERT_TRUE(vhtest::finishPictureLoads());
  EXPECT_EQ(plat::textureWidth(alpha.getFlagTexture()), 128);
  ASSERT_TRUE(vhtest::finishPictureLoads());
  EXPECT_EQ(plat::pictureState(alpha.getFlagTexture()), plat::ePictureState::kShown);
  EXPECT_NE(vhtest::readLogText().find(L"Alpha.png is not read: "), std::wstring::npos)
      << toUtf8(vhtest::readLogText());
}

// The pictures held at once keep to their total, however many files bring them: a picture past
// the room left is refused, told, and loads once another is dropped.
TEST_F(GuiDevice, ThePicturesInAllKeepToTheirTotal) {
  const int side = plat::kLargestPictureSide;
  const uint64_t picture = uint64_t(side) * side * 4;
  const uint64_t room = limits::kMostPictureBytes - std::min(sharedTextureBytes(), limits::kMostPictureBytes);
  const int fitting = static_cast<int>(room / picture);
  writePng(dir_ / "data" / "gfx" / "Big0.png", side, side, 0xFF404040u);
  for (int i = 1; i <= fitting; ++i)  // copies, each a file of its own
    std::filesystem::copy_file(dir_ / "data" / "gfx" / "Big0.png",
                               dir_ / "data" / "gfx" / ("Big" + std::to_string(i) + ".png"));
  std::vector<cTextureSlot> slots(static_cast<size_t>(fitting) + 1);
  for (int i = 0; i < fitting; ++i)
    ASSERT_EQ(slots[i].load(wformat(L"data\\gfx\\Big%i.png", i).c_str(), 1, 1), S_OK) << i;
  const std::wstring last = wformat(L"data\\gfx\\Big%i.png", fitting);
  EXPECT_NE(slots[fitting].load(last.c_str(), 1, 1), S_OK);
  EXPECT_LE(sharedTextureBytes(), limits::kMostPictureBytes);
  EXPECT_NE(vhtest::readLogText().find(L"Big" + std::to_wstring(fitting) +
                                       L".png is not read: 4096 x 4096 pixels, "
                                       L"more than the pictures the game holds in all have room left for"),
            std::wstring::npos);
  if (fitting > 0) {
    slots[0].release();
    EXPECT_EQ(slots[fitting].load(last.c_str(), 1, 1), S_OK);
  }
}

TEST_F(GuiDevice, DialogDrawsItsControlsAndTextClips) {
  // A white atlas: the button's pieces come out in their texture colour.
  writePng(dir_ / "data" / "gfx" / "GUI.png", 1024, 2048, 0xFFFFFFFFu);
  for (auto& f : guiFontTable)
    f = sGuiFontEntry{L"DejaVu Sans", 14, 400, 0, 0xFFFFFFFFu, 0xFFFFFF00u, nullptr};
  CDXUTDialog d;
  d.setLocation(10, 10);
  getDialogResourceManager()->createTexture(d.textureNode(0));
  ASSERT_TRUE(vhtest::finishPictureLoads());
  CDXUTButton* b = nullptr;
  d.addButton(1, L"", 0, 0, 30, 20, 0, false, &b);
  ASSERT_EQ(plat::beginScene(), plat::kOk);
  plat::clear(0xFF000000u);
  for (int i = 0; i < 10; ++i) d.onRender(0.1f);
  EXPECT_EQ(plat::readPixel(12, 12), 0xFFFFFFFFu);  // inside the narrow button
  EXPECT_EQ(plat::readPixel(38, 12), 0xFFFFFFFFu);
  EXPECT_EQ(plat::readPixel(41, 12), 0xFF000000u);  // right of it

  // A hidden button fades out: after enough frames it draws nothing.
  b->setVisible(false);
  for (int i = 0; i < 40; ++i) {
    plat::clear(0xFF000000u);
    d.onRender(0.1f);
  }
  EXPECT_EQ(plat::readPixel(12, 12), 0xFF000000u);

  // Text clipped to a rectangle leaves nothing outside it and the scissor test off.
  auto* s = new CDXUTStatic(&d);
  d.addControl(s, 2, 0, 0, 300, 40);
  s->setText(L"WWWWWWWWWWWWWWWWWWWW");
  s->elements[0].fontColor.setCurrent(0xFFFFFFFFu);
  plat::clear(0xFF000000u);
  auto* sprite = getDialogResourceManager()->sprite();
  sprite->begin(plat::SPRITE_ALPHABLEND);
  const RECT clip{10, 10, 60, 50};
  EXPECT_EQ(d.drawText(s->text.c_str(), &s->elements[0], &s->boundingBox, true, -1, &clip), S_OK);
  sprite->end();
  EXPECT_FALSE(plat::scissorEnabled());
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::readBackBuffer(px, &w, &h));
  bool inside = false, outside = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0)
        (clip.contains(x, y) ? inside : outside) = true;
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
  // An element faded to alpha 0 draws no text.
  s->elements[0].fontColor.setCurrent(0x00FFFFFFu);
  plat::clear(0xFF000000u);
  sprite->begin(plat::SPRITE_ALPHABLEND);
  d.drawText(s->text.c_str(), &s->elements[0], &s->boundingBox, true);
  sprite->end();
  EXPECT_EQ(plat::readPixel(20, 25), 0xFF000000u);
  plat::endScene();
  resetGuiLayout();
}

TEST_F(GuiDevice, HintTextsWrapAtTwoHundredPixels) {
  guiFontTable[0] = sGuiFontEntry{L"DejaVu Sans", 14, 400, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr};
  createGuiFontObjects();
  cHintBox hb;
  hb.init(20, 20, 16, 40, 0, nullptr);
  hb.setText(L"Short");
  const int oneLine = hb.height;
  EXPECT_LT(hb.width, 100);
  hb.setText(L"A hint that is a good deal longer than two hundred pixels of fourteen-pixel text");
  EXPECT_LE(hb.width, 210);
  EXPECT_GT(hb.width, 150);
  EXPECT_GT(hb.height, 2 * oneLine - 10);
  releaseGuiFontObjects();
  resetGuiLayout();
}

TEST_F(GuiDevice, SpriteRectsIgnoreOrCombineTheTransform) {
  auto sprite = plat::createSprite();
  plat::TextureHandle owned = plat::createBlankTexture(4, 4);
  plat::Texture* t = owned.get();
  int pitch = 0;
  uint32_t* px = plat::lockTexture(t, &pitch);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px[y * pitch + x] = 0xFFFFFFFFu;
  plat::unlockTexture(t);
  const RECT src{0, 0, 4, 4};
  const int dest[4] = {20, 10, 40, 20};
  const plat::Matrix2D zoom = plat::Matrix2D::scaling(2, 2);
  struct Case {
    bool combine;
    int inX, inY, outX, outY;
  } cases[] = {
      {false, 58, 28, 61, 31},   // window pixels: (20, 10) to (60, 30)
      {true, 118, 58, 121, 61},  // the zoom on top: (40, 20) to (120, 60)
  };
  ASSERT_EQ(plat::beginScene(), plat::kOk);
  for (const Case& c : cases) {
    plat::clear(0xFF000000u);
    sprite->begin(plat::SPRITE_ALPHABLEND);
    sprite->setTransform(zoom);
    drawSpriteRect(sprite.get(), t, &src, dest, 0xFFFFFFFFu, 0.0f, c.combine);
    const plat::Matrix2D after = sprite->transform();
    EXPECT_EQ(after.m11, 2.0f);  // the transform is left as it was
    EXPECT_EQ(after.m22, 2.0f);
    sprite->end();
    EXPECT_EQ(plat::readPixel(c.inX, c.inY), 0xFFFFFFFFu) << c.combine;
    EXPECT_EQ(plat::readPixel(c.outX, c.outY), 0xFF000000u) << c.combine;
  }
  plat::endScene();
}

// ---- sound bank

TEST(SoundBank, VolumeMapping) {
  struct Case {
    float volume;
    int db;
  } cases[] = {{1.0f, 0}, {0.5f, -5000}, {0.0f, -10000}, {0.25f, -7500}};
  for (const Case& c : cases) EXPECT_EQ(sfxVolumeToHundredthsDb(c.volume), c.db) << c.volume;
  int count = 0;
  const sSoundFile* files = soundBankFiles(&count);
  EXPECT_EQ(count, 28);
  EXPECT_EQ(files[5].slot, kSoundEditboxChanged);
  EXPECT_EQ(files[5].buffers, 5);
}

TEST(SoundBank, GuiEventsPickTheirSounds) {
  struct Case {
    unsigned event;
    int slot;
  } cases[] = {
      {0x101, kSoundButtonClick},
      {0x201, kSoundComboboxChanged},
      {0x301, kSoundRadiobuttonChanged},
      {0x401, kSoundCheckboxChanged},
      {0x501, kSoundSliderChanged},
      {0x601, kSoundEditboxString},
      {0x602, kSoundEditboxChanged},
      {0x701, kSoundListboxDoubleClick},
      {0x702, kSoundListboxSelection},
      {0x801, -1},
      {0x999, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(guiEventSoundSlot(c.event), c.slot) << std::hex << c.event;
}

TEST(SoundBank, LoadsWhatItFindsAndDropsASixthCopy) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  std::filesystem::create_directories(dir / "data" / "sound");
  int count = 0;
  const sSoundFile* files = soundBankFiles(&count);
  for (int i = 0; i < count; ++i)
    if (std::wstring(files[i].file) != L"ButtonClick.wav")
      vhtest::writeFile(dir / "data" / "sound" / toUtf8(files[i].file), vhtest::wavOfSeconds(2.0));
  initSoundBank();
  soundBank().finishLoading();
  EXPECT_EQ(soundBank().get(kSoundButtonClick), nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"Error while loading ButtonClick.wav!"), std::wstring::npos);
  EXPECT_FALSE(playSoundEffect(kSoundButtonClick));  // silence, no crash
  EXPECT_EQ(soundBank().get(8), nullptr);            // a slot the table leaves empty
  EXPECT_EQ(soundBank().get(150), nullptr);
  ASSERT_NE(soundBank().get(kSoundEditboxChanged), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(playSoundEffect(kSoundEditboxChanged)) << i;
  EXPECT_FALSE(playSoundEffect(kSoundEditboxChanged));  // a sixth is not heard
  soundBank().get(kSoundEditboxChanged)->stop();
  EXPECT_TRUE(playSoundEffect(kSoundEditboxChanged));
  soundBank().releaseAll();
  plat::shutdownAudio();
}

// An effects folder of long sounds (30 s each in the device's own format, each longer than a
// block of the shared memory) loads whole and plays; an effect that is a FIFO, or a WAV file
// declaring 1 Hz, leaves its slot empty with its log line and the file's name and reason,
// without holding up the start.
// The effects in all keep to their total, in the bank's order: one past what is left stays
// silent, told, and a shorter one after it still finds its room. The long ones here are stereo
// at the mixer's rate, read as they lie, and their files are sparse.
TEST(SoundBank, TheEffectsInAllKeepToTheirTotal) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  const std::filesystem::path sound = dir / "data" / "sound";
  std::filesystem::create_directories(sound);
  auto silence = [&](const char* file, uint32_t seconds) {
    const uint32_t frames = seconds * 22050;
    std::string header = vhtest::wavBytes(0, 2);
    header.replace(4, 4,
                   std::string{char((36 + frames * 4) & 0xFF), char((36 + frames * 4) >> 8 & 0xFF),
                               char((36 + frames * 4) >> 16 & 0xFF), char((36 + frames * 4) >> 24)});
    header.replace(40, 4,
                   std::string{char((frames * 4) & 0xFF), char((frames * 4) >> 8 & 0xFF),
                               char((frames * 4) >> 16 & 0xFF), char((frames * 4) >> 24)});
    vhtest::writeFile(sound / file, header);
    std::filesystem::resize_file(sound / file, header.size() + uint64_t{frames} * 4);
  };
  // The first four of the bank's order: three of 299 s fill all but 3 s of the 900.
  silence("AirStrike.wav", 299);
  silence("AirToAirCombat.wav", 299);
  silence("ButtonClick.wav", 299);
  silence("CheckboxChanged.wav", 10);
  vhtest::writeFile(sound / "ComboboxChanged.wav", vhtest::wavOfSeconds(1.0, 2));
  initSoundBank();
  soundBank().finishLoading();
  for (int slot : {kSoundAirStrike, kSoundAirToAirCombat, kSoundButtonClick, kSoundComboboxChanged})
    EXPECT_NE(soundBank().get(slot), nullptr) << slot;
  EXPECT_EQ(soundBank().get(kSoundCheckboxChanged), nullptr);
  EXPECT_NE(vhtest::readLogText().find(
                L"CheckboxChanged.wav is not read: the sound effects in all would last longer than 900 s"),
            std::wstring::npos);
  soundBank().releaseAll();
  plat::shutdownAudio();
}

TEST(SoundBank, LongEffectsLoadAndWhatIsNoSoundIsRefusedWithTheReason) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  const std::filesystem::path sound = dir / "data" / "sound";
  std::filesystem::create_directories(sound);
  const std::string longSound = vhtest::wavOfSeconds(30.0, 2);
  int count = 0;
  const sSoundFile* files = soundBankFiles(&count);
  for (int i = 0; i < count; ++i) vhtest::writeFile(sound / toUtf8(files[i].file), longSound);
  std::filesystem::remove(sound / "ButtonClick.wav");
  ASSERT_EQ(mkfifo((sound / "ButtonClick.wav").c_str(), 0600), 0);
  std::string oneHertz = vhtest::wavBytes(20000);
  oneHertz.replace(24, 4, std::string("\x01\0\0\0", 4));  // the rate
  vhtest::writeFile(sound / "Scrolling.wav", oneHertz);
  initSoundBank();
  soundBank().finishLoading();
  for (int slot : {kSoundAirStrike, kSoundEditboxChanged, kSoundBuying})
    EXPECT_NE(soundBank().get(slot), nullptr) << slot;
  EXPECT_TRUE(playSoundEffect(kSoundAirStrike));
  EXPECT_EQ(soundBank().get(kSoundButtonClick), nullptr);
  EXPECT_EQ(soundBank().get(kSoundScrolling), nullptr);
  const std::wstring log = vhtest::readLogText();
  for (const wchar_t* line :
       {L"Error while loading ButtonClick.wav!",
        L"ButtonClick.wav is not read: not a regular file (a pipe, a device or a socket)",
        L"Error while loading Scrolling.wav!",
        L"Scrolling.wav is not read: a sample rate of 1 Hz, outside the 1000 to 768000 Hz of sound files"})
    EXPECT_NE(log.find(line), std::wstring::npos) << toUtf8(line);
  EXPECT_EQ(log.find(L"Error while loading AirStrike.wav!"), std::wstring::npos);
  soundBank().releaseAll();
  plat::shutdownAudio();
}
