#ifndef PagePrinter_h
#define PagePrinter_h

#include <QPrinter>

class QImage;
class QPaintDevice;

namespace Orva {
  /**
   * The printing that the viewer's windows share: a US Letter printer kept in
   * a slot the caller owns (one per kind of window, for the whole process),
   * and a picture drawn as large as the page allows.
   */
  class PagePrinter {
    public:
      static QPrinter *prepare(QPrinter *&slot, QPrinter::ColorMode mode);
      static void drawScaled(QPaintDevice *device, QImage const &image);
  };
}

#endif
