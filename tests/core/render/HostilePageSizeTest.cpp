// A document whose postamble claims the largest page a DVI file can
// describe (the largest l and u, in the largest units), drawn in part into a
// small image as the page view draws the part it shows: the page frame
// reaches billions of pixels beyond the image and must cost no more than the
// image (a fuzzer found the paint hanging).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/dvi/OpeningFixture.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"

namespace zerevuviv {
namespace {

const TRgbColor White{255, 255, 255};
const TRgbColor FrameBlue{0, 0, 255};

class HostilePageSizeTest : public OpeningFixture {};

TEST_F(HostilePageSizeTest, DrawsThePartShownWithTheFrameAtTheImageEdges) {
  DviWriter w;
  w.Preamble(0xFFFFFFFF, 1);
  w.BeginPage({1}).EndPage();
  DviWriter::PostValues post;
  post.maxHeight = post.maxWidth = 0xFFFFFFFF;
  w.Postamble(post);
  w.PostPost();
  // Opened and shown as the viewer does, whose layout of such a page must hold too.
  options.PkPathTemplate = dir.File("PIXEL/DPI$d");  // no font is needed
  ASSERT_EQ(session.LoadDocument(dir.Write("doc.dvi", w.Bytes())), 0) << platform.LastBoxText();

  for (double zoom : {0.2, 1.0}) {
    SCOPED_TRACE(zoom);
    options.Zoom = zoom;
    TMemoryDevice image(40, 30);
    TDrawParameters parameters;
    parameters.originX = parameters.originY = 5;
    parameters.rect = TViewRect{0, 0, 40, 30};
    TPageRenderer().DrawPage(document, image, parameters);
    // The frame's left and top edges, dotted from the corner; its right
    // and bottom edges lie far outside.
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(image.Color(0, i), i % 2 == 0 ? FrameBlue : White) << "row " << i;
      EXPECT_EQ(image.Color(i, 0), i % 2 == 0 ? FrameBlue : White) << "column " << i;
    }
    EXPECT_EQ(image.Color(20, 20), White);
  }
  EXPECT_TRUE(platform.Boxes().empty());
}

}  // namespace
}  // namespace zerevuviv
