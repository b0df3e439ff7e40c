// A reload keeps what the screen had of a glyph that did not change: its
// bitmap and its image at the zoom shown, so the first paint after a rerun
// of TeX only combines images.
#include "session/DocumentSession.h"

#include "SessionFixture.h"
#include "bitmaps/GlyphTables.h"

namespace zerevuviv {
namespace {

class SessionReloadScaledTest : public SessionFixture {
 protected:
  const TScaledImage* ScaledA() const {
    const std::int32_t k = FindPkGlyph(session.Document().Fonts.PkGlyphs, 0, 'A');
    return k < 0 ? nullptr : session.Document().Fonts.PkGlyphs.glyphs[std::size_t(k)].scaledImage.get();
  }
};

TEST_F(SessionReloadScaledTest, AnUnchangedGlyphKeepsItsImageAtTheZoomShown) {
  ASSERT_EQ(Load(Document({1, 2})), 0) << platform.LastBoxText();
  ASSERT_NE(session.RenderPicture(), nullptr);
  const TScaledImage* before = ScaledA();
  ASSERT_NE(before, nullptr);
  const std::vector<std::uint8_t> pixels = before->pixels;

  WriteDocument(Document({1, 2, 3}));
  ASSERT_EQ(session.ReloadIfChanged(), TReloadResult::Reloaded) << platform.LastBoxText();
  EXPECT_EQ(ScaledA(), before);
  // And the page drawn with it is the page drawn afresh.
  const auto kept = session.RenderPicture();
  ASSERT_NE(kept, nullptr);
  FreeScaledGlyphs(session.Document());
  const auto fresh = session.RenderPicture();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(kept->Pixels(), fresh->Pixels());
  ASSERT_NE(ScaledA(), nullptr);
  EXPECT_EQ(ScaledA()->pixels, pixels);

  // A zoom change frees it as before.
  session.SetZoom(0.5);
  EXPECT_EQ(ScaledA(), nullptr);
}

}  // namespace
}  // namespace zerevuviv
