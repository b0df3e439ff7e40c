// Counts the allocations DrawPage makes, through a replaced global operator
// new (it serves the whole test program and counts only when asked to).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "PageTestSupport.h"
#include "platform/PngImage.h"

namespace {

bool counting = false;
long allocations = 0;
std::size_t failFrom = SIZE_MAX;  // blocks of this size or more are refused

}  // namespace

// GCC, inlining the standard allocator into these, takes the free() of a
// block from operator new for a mismatch; here the pair is ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (size >= failFrom) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace zerevuviv {
namespace {

using test::TGlyphArt;
using test::TPageFixture;

// The allocations of one DrawPage.
long CountAllocations(TPageFixture& page, TOutputDevice& device, TViewRect rect) {
  allocations = 0;
  counting = true;
  page.Draw(device, rect, 12, 12, TPrintMode::Screen);
  counting = false;
  return allocations;
}

// A page of `copies` items of each of three glyphs, with rules, a picture,
// colours and em: items between them.
void BuildPage(TPageFixture& page, int copies) {
  std::mt19937 random(43);
  const TGlyphArt a = test::RandomGlyph(random, 40, 60, 40), b = test::RandomGlyph(random, 25, 30, 40);
  const std::uint32_t pk = page.AddPkGlyph(a), pk2 = page.AddPkGlyph(b), hanzi = page.AddCjkGlyph(2, a);
  const std::string name = "PICTURE1.BMF";
  page.document.Page.PictureNames.assign(name.begin(), name.end());
  page.document.Page.PictureNames.push_back('\0');
  for (int i = 0; i < copies; ++i) {
    const int x = (i * 97) % 2400, y = (i * 61) % 1400;
    page.Add(TItemType::PkChar, a.width, a.height, x, y, 40, pk);
    page.Add(TItemType::PkChar, b.width, b.height, x + 50, y, 20, pk2);
    page.Add(TItemType::Hanzi, a.width, a.height, x + 90, y, 40, hanzi);
    page.Add(TItemType::Rule, 80, 3, x, y + 70, 2);
    page.Add(TItemType::Bitmap, 100, 100, x, y, 99, 0);
    page.Add(TItemType::Color, 0, 0, 0, 0, 0, 0x00FF00);
    page.Add(TItemType::Em, 0, 0, x, y, 0, 0x03000000);
  }
  page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0);
}

TEST(DrawPage, AllocatesNothingPerItem) {
  TPageFixture one(1000), many(1000);
  one.options.Zoom = many.options.Zoom = 0.2;
  BuildPage(one, 1);
  BuildPage(many, 120);
  TMemoryDevice a(520, 320), b(520, 320);
  const TViewRect page{0, 0, 520, 320};

  // The first paint makes the band bitmap and one scaled image per glyph,
  // however many items use the glyph.
  const long first = CountAllocations(one, a, page);
  EXPECT_GT(first, 0);
  EXPECT_EQ(CountAllocations(many, b, page), first);

  // Repaints, also of a scrolled part with the same band size (252 rows of
  // 260 bytes), only combine cached images.
  EXPECT_EQ(CountAllocations(many, b, page), 0);
  EXPECT_EQ(CountAllocations(many, b, TViewRect{0, 30, 520, 290}), 0);
}

// A page image whose encoding finds no memory says so as memory, for the
// caller's "Memory allocation error", not as a fault of the encoder.
TEST(EncodePng, MemoryRunningOutIsNotAnEncoderFault) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator serves the encoder's blocks past the
  // refusing operator new above, so the refusal cannot be staged there.
  GTEST_SKIP() << "the allocation failure is staged only without AddressSanitizer";
#endif
  TMemoryDevice image(4000, 3000, TMemoryDevice::MaxColors);
  std::vector<std::uint8_t> png;
  std::string error;
  failFrom = 1 << 20;  // the image is there; its rows and their compression are not
  EXPECT_THROW(EncodePng(image, png, error), std::bad_alloc);
  failFrom = SIZE_MAX;
  EXPECT_TRUE(EncodePng(image, png, error)) << error;
}

}  // namespace
}  // namespace zerevuviv
