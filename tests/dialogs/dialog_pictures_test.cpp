// The pictures of the in-game dialogs: the event's picture keeps its square shape, the
// settings' border previews are cut from the map skin's border sheet.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/event_dialog.h"
#include "dialogs/settings_dialog.h"
#include "events/sample_game.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_paths.h"

using namespace vh;

namespace {

// A device for the textures, and the shipped 1024 x 768 layout.
class DialogPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::createWindow(L"test", 1024, 768, false));
    ASSERT_EQ(plat::createDevice(), plat::kOk);
    resetGuiLayout();
    setGuiScreenSize(1024, 768);
    ASSERT_TRUE(readGuiLayoutFile(
        (std::filesystem::path(vhtest::gameDir()) / "data" / "GUI_1024x768.csv").wstring()));
  }
  void TearDown() override {
    for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).release();
    plat::destroyWindowAndDevice();
  }
};

TEST_F(DialogPictures, EventPictureStaysSquare) {
  vhtest::SampleGame s;
  sEventView e;
  e.eventID = 1;
  e.countryID = 1;
  e.title = L"War";
  e.description = L"The war begins.";
  e.image = L"war.png";
  e.options.push_back({L"Go on", L""});
  cDialogEventu d(e);
  ASSERT_TRUE(d.pictureShown);
  CDXUTControl* picture = d.dialog.getControlById(cDialogEventu::kPictureId);
  ASSERT_NE(picture, nullptr);
  const sGuiLayoutEntry box = guiLayoutTable[cDialogEventu::kPictureId];
  const int side = std::min(box.width, box.height);
  EXPECT_EQ(picture->boundingBox.width(), side);
  EXPECT_EQ(picture->boundingBox.height(), side);
}

TEST_F(DialogPictures, BorderPreviewsShowTheMapSkinsBorderSheet) {
  // Distinct sheets in the unit skin's slot and the map skin's: only the map skin's is right.
  ASSERT_EQ(globalTextureSlot(12).createBlank(16, 16), S_OK);
  ASSERT_EQ(globalTextureSlot(kSlotMapSkinOthers).createBlank(16, 16), S_OK);
  cDialogUstawien d;
  for (int id = cDialogUstawien::kFirstPreview; id <= cDialogUstawien::kLastPreview; ++id) {
    auto* image = dynamic_cast<CDXUTImage*>(d.dialog.getControlById(id));
    ASSERT_NE(image, nullptr) << id;
    EXPECT_EQ(image->texture, globalTextureSlot(kSlotMapSkinOthers).texture.get()) << id;
  }
}

}  // namespace
