/*
 * Checks that preparing a printer fills the caller's slot once and resets mode and page size on
 * later calls, and that a picture is drawn from the page's top left corner, scaled by the smaller
 * of its two page ratios. The drawing test paints on a QImage in place of a printer, so that
 * single pixels can be read back.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPageSize>

#include "GuiTestSupport.h"
#include "PagePrinter.h"

using namespace Orva;

TEST(PagePrinter, OnePrinterPerSlotSetToLetterInTheAskedMode) {
  GuiTest::application();
  QPrinter *slot = nullptr;
  QPrinter *first = PagePrinter::prepare(slot, QPrinter::GrayScale);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, slot);
  EXPECT_EQ(QPrinter::GrayScale, first->colorMode());
  EXPECT_EQ(QPageSize::Letter, first->pageLayout().pageSize().id());
  // A4 is set so that the second call has to bring Letter back, not just return the same printer.
  first->setPageSize(QPageSize(QPageSize::A4));
  EXPECT_EQ(first, PagePrinter::prepare(slot, QPrinter::Color));
  EXPECT_EQ(QPrinter::Color, first->colorMode());
  EXPECT_EQ(QPageSize::Letter, first->pageLayout().pageSize().id());
  delete slot;
}

TEST(PagePrinter, APictureFillsThePageKeepingItsShape) {
  struct Case { int pageWidth, pageHeight, width, height, drawnWidth, drawnHeight; };
  // In the first case the ratios are 200/50 = 4 and 100/50 = 2, so 2 wins and 100 x 100 is drawn;
  // the last case shrinks by half.
  for (Case const &c : {Case{200, 100, 50, 50, 100, 100}, Case{100, 300, 40, 20, 100, 50},
                        Case{120, 60, 240, 60, 120, 30}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    QImage page(c.pageWidth, c.pageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QImage picture(c.width, c.height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    PagePrinter::drawScaled(&page, picture);
    EXPECT_EQ(QColor(Qt::red), page.pixelColor(0, 0));
    EXPECT_EQ(QColor(Qt::red), page.pixelColor(c.drawnWidth - 1, c.drawnHeight - 1));
    if (c.drawnWidth < c.pageWidth) {
      EXPECT_EQ(QColor(Qt::white), page.pixelColor(c.drawnWidth, 0));
    }
    if (c.drawnHeight < c.pageHeight) {
      EXPECT_EQ(QColor(Qt::white), page.pixelColor(0, c.drawnHeight));
    }
  }
}
