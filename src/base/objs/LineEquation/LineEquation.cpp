#include "LineEquation.h"

#include <string>

#include "iException.h"

namespace Orva {
  //! A line without points.
  LineEquation::LineEquation() : p_defined(false), p_slope(0.0), p_intercept(0.0) {
  }

  //! The line through (x1, y1) and (x2, y2); x1 and x2 must differ.
  LineEquation::LineEquation(double x1, double y1, double x2, double y2) :
    p_defined(false), p_slope(0.0), p_intercept(0.0) {
    AddPoint(x1, y1);
    AddPoint(x2, y2);
    Slope();
    Intercept();
  }

  //! Adds a point; the second one defines the line.
  void LineEquation::AddPoint(double x, double y) {
    if (p_defined) {
      std::string msg = "Line equation is already defined with 2 points";
      throw iException::Message(iException::IoError, msg, "LineEquation", __LINE__);
    }
    p_xPoints.push_back(x);
    p_yPoints.push_back(y);
    if (p_xPoints.size() == 2) p_defined = true;
  }

  //! The slope (y1 - y2) / (x1 - x2).
  double LineEquation::Slope() {
    if (!p_defined) {
      std::string msg = "Line equation undefined:  2 points are required";
      throw iException::Message(iException::IoError, msg, "LineEquation", __LINE__);
    }
    if (p_xPoints[0] == p_xPoints[1]) {
      std::string msg = "Points have identical independent variables -- no slope";
      throw iException::Message(iException::IoError, msg, "LineEquation", __LINE__);
    }
    p_slope = (p_yPoints[0] - p_yPoints[1]) / (p_xPoints[0] - p_xPoints[1]);
    return p_slope;
  }

  //! The intercept y1 - slope x1.
  double LineEquation::Intercept() {
    if (!p_defined) {
      std::string msg = "Line equation undefined:  2 points are required";
      throw iException::Message(iException::IoError, msg, "LineEquation", __LINE__);
    }
    if (p_xPoints[0] == p_xPoints[1]) {
      std::string msg = "Points have identical independent variables -- no intercept";
      throw iException::Message(iException::IoError, msg, "LineEquation", __LINE__);
    }
    p_intercept = p_yPoints[0] - Slope() * p_xPoints[0];
    return p_intercept;
  }
}
