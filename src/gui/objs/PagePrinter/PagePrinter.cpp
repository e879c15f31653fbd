#include "PagePrinter.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>

namespace Orva {
  /**
   * The printer held by slot, made at screen resolution on first use, set to
   * US Letter in the given colour mode.
   */
  QPrinter *PagePrinter::prepare(QPrinter *&slot, QPrinter::ColorMode mode) {
    if (!slot) slot = new QPrinter(QPrinter::ScreenResolution);
    slot->setPageSize(QPageSize(QPageSize::Letter));
    slot->setColorMode(mode);
    return slot;
  }

  //! Draws the image at the top left of the device, scaled to fit it, keeping its aspect ratio.
  void PagePrinter::drawScaled(QPaintDevice *device, QImage const &image) {
    QPainter painter(device);
    QRect rect = painter.viewport();
    QSize size = image.size();
    size.scale(rect.size(), Qt::KeepAspectRatio);
    painter.setViewport(rect.x(), rect.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
  }
}
