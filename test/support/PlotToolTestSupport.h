#ifndef PlotToolTestSupport_h
#define PlotToolTestSupport_h
// Helpers of the plot tools' tests: a viewer window with the rubber band,
// generated cubes of any pixel type with an optional BandBin "Center",
// figures drawn with mouse input through the rubber band at cube positions,
// and the plotted points of curves.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPoint>
#include <QPointF>

#include <qwt_series_data.h>

#include "Cube.h"
#include "MdiCubeViewport.h"
#include "NavigationToolTestSupport.h"
#include "PlotCurve.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RubberBandTool.h"
#include "ViewerShellTestSupport.h"

namespace PlotToolTest {

  /**
   * Writes a band-sequential cube of the pixel type whose pixel (s, l, b) is
   * value(s, l, b); with a BandBin "Center" of these texts when any are given.
   */
  inline std::string cube(std::string const &path, int ns, int nl, int nb,
                          std::function<double(int, int, int)> value,
                          Orva::PixelType type = Orva::Real,
                          std::vector<std::string> const &centers = {}) {
    OrvaTest::makeBsqCube(path, ns, nl, nb, value, type);
    if (!centers.empty()) {
      Orva::Cube edit;
      edit.open(path, "rw");
      Orva::PvlGroup group("BandBin");
      Orva::PvlKeyword keyword("Center");
      for (std::string const &c : centers) keyword.AddValue(c);
      group.AddKeyword(keyword);
      edit.getLabel()->FindObject("OrvaCube").AddGroup(group);
      edit.close();
    }
    return path;
  }

  //! The display pixel of a viewport that shows the cube pixel (sample, line).
  inline QPoint at(Orva::MdiCubeViewport *vp, double sample, double line) {
    int x, y;
    vp->cubeToViewport(sample, line, x, y);
    return QPoint(x, y);
  }

  //! A rectangle dragged from a to b.
  inline void drag(Orva::MdiCubeViewport *vp, QPoint a, QPoint b) {
    using namespace ShellTest;
    ShellTest::apply(vp->viewport(), {press(a.x(), a.y()), move((a.x() + b.x()) / 2, (a.y() + b.y()) / 2),
                           move(b.x(), b.y()), release(b.x(), b.y())});
  }

  //! A polygon of the corners: a click on each but the last, a double click on the last.
  inline void polygon(Orva::MdiCubeViewport *vp, std::vector<QPoint> const &corners) {
    using namespace ShellTest;
    std::vector<Step> steps;
    for (size_t i = 0; i + 1 < corners.size(); i++) {
      steps.push_back(click(corners[i].x(), corners[i].y()));
    }
    steps.push_back(doubleClick(corners.back().x(), corners.back().y()));
    ShellTest::apply(vp->viewport(), steps);
  }

  /**
   * A rotated rectangle: its initial side from a to b, then the mouse moved
   * to c and clicked to give the other side.
   */
  inline void rotatedRectangle(Orva::MdiCubeViewport *vp, QPoint a, QPoint b, QPoint c) {
    using namespace ShellTest;
    ShellTest::apply(vp->viewport(), {press(a.x(), a.y()), move(b.x(), b.y()), release(b.x(), b.y()),
                           move(c.x(), c.y()), press(c.x(), c.y()), release(c.x(), c.y())});
  }

  //! The points of a curve.
  inline std::vector<QPointF> points(Orva::PlotCurve const *curve) {
    std::vector<QPointF> all;
    for (size_t i = 0; i < curve->dataSize(); i++) all.push_back(curve->sample((int) i));
    return all;
  }

  //! The y values of a curve's points.
  inline std::vector<double> ys(Orva::PlotCurve const *curve) {
    std::vector<double> v;
    for (QPointF const &p : points(curve)) v.push_back(p.y());
    return v;
  }

  //! The x values of a curve's points.
  inline std::vector<double> xs(Orva::PlotCurve const *curve) {
    std::vector<double> v;
    for (QPointF const &p : points(curve)) v.push_back(p.x());
    return v;
  }
}

#endif
