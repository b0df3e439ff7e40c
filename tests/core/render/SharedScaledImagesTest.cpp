// Scaled glyph images shared by threads that draw pages at the same time:
// the first thread that needs a glyph at a zoom publishes its image, every
// other one draws with that image, and the pages come out as one thread
// draws them.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "PageTestSupport.h"
#include "render/PageRenderer.h"

namespace zerevuviv {
namespace {

using test::GlyphFrom;
using test::TGlyphArt;
using test::TPageFixture;

std::unique_ptr<TScaledImage> ImageOf(int width) {
  auto image = std::make_unique<TScaledImage>();
  image->width = std::int16_t(width);
  return image;
}

TEST(ScaledImageSlot, OnlyTheFirstPublisherIsKeptAndAReplacedImageStaysAlive) {
  TScaledImageSlot slot;
  std::unique_ptr<TScaledImage> first = ImageOf(10), late = ImageOf(11);
  const TScaledImage* kept = first.get();
  EXPECT_TRUE(slot.Publish(first, nullptr));
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(slot.get(), kept);
  // Another thread that also found the slot empty comes too late.
  EXPECT_FALSE(slot.Publish(late, nullptr));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->replaced, nullptr);
  EXPECT_EQ(slot->width, 10);
  // An image for another size replaces it; the old one lives on behind it.
  std::unique_ptr<TScaledImage> other = ImageOf(20);
  EXPECT_TRUE(slot.Publish(other, kept));
  EXPECT_EQ(slot->width, 20);
  EXPECT_EQ(slot->replaced.get(), kept);
  EXPECT_EQ(kept->width, 10);
  slot.reset();
  EXPECT_EQ(slot, nullptr);
}

// Many glyphs on one page, drawn by several threads at once, each with a
// renderer and an image of its own, over the same glyph records.
TEST(SharedScaledImages, ThreadsDrawingAtANewZoomShareOneImagePerGlyphAndDrawAsOneThreadDoes) {
  TPageFixture page(2048);
  std::vector<std::uint32_t> glyphs;
  for (int g = 0; g < 40; ++g) {
    const TGlyphArt art = GlyphFrom(30 + g % 7, 40 + g % 5, [g](int x, int y) { return (x * y + g) % 5 < 2; });
    glyphs.push_back(page.AddPkGlyph(art));
    for (int copy = 0; copy < 20; ++copy)
      page.Add(TItemType::PkChar, art.width, art.height, 40 * (copy % 10) + g, 60 * g + 30 * (copy / 10),
               art.height - 5, glyphs.back());
  }
  for (const double zoom : {0.2, 0.35}) {
    SCOPED_TRACE(zoom);
    page.options.Zoom = zoom;
    FreeScaledGlyphs(page.document);
    TMemoryDevice alone(500, 900);
    TDrawParameters whole;
    whole.rect = {0, 0, 500, 900};
    TPageRenderer().DrawPage(page.document, alone, whole);
    std::vector<std::vector<std::uint8_t>> alonePixels;
    for (std::uint32_t g : glyphs) {
      ASSERT_NE(page.document.Fonts.PkGlyphs.glyphs[g].scaledImage, nullptr);
      alonePixels.push_back(page.document.Fonts.PkGlyphs.glyphs[g].scaledImage->pixels);
    }
    FreeScaledGlyphs(page.document);

    const int threads = 8;
    std::vector<TMemoryDevice> images;
    for (int t = 0; t < threads; ++t) images.emplace_back(500, 900);
    std::atomic<int> ready{0};
    std::vector<std::thread> drawing;
    for (int t = 0; t < threads; ++t)
      drawing.emplace_back([&, t] {
        TPageRenderer renderer;
        TDrawParameters parameters;
        parameters.rect = {0, 0, 500, 900};
        parameters.page = TPageSource{&page.document.Page.DisplayList, &page.document.Page.PictureNames, nullptr};
        ready.fetch_add(1);
        while (ready.load() < threads) {
        }
        renderer.DrawPage(page.document, images[std::size_t(t)], parameters);
      });
    for (std::thread& thread : drawing) thread.join();

    for (int t = 0; t < threads; ++t) EXPECT_EQ(images[std::size_t(t)].Pixels(), alone.Pixels()) << "thread " << t;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
      const TScaledImage* image = page.document.Fonts.PkGlyphs.glyphs[glyphs[k]].scaledImage.get();
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->replaced, nullptr) << "glyph " << k << " was published twice";
      EXPECT_EQ(image->pixels, alonePixels[k]);
    }
  }
  EXPECT_TRUE(page.platform.Boxes().empty());
}

}  // namespace
}  // namespace zerevuviv
