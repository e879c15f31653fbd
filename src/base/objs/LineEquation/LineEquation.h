#ifndef LineEquation_h
#define LineEquation_h

#include <vector>

namespace Orva {
  /**
   * The straight line through two points, with its slope and intercept.
   */
  class LineEquation {
    public:
      LineEquation();
      LineEquation(double x1, double y1, double x2, double y2);
      ~LineEquation() {}

      void AddPoint(double x, double y);
      double Slope();
      double Intercept();

    private:
      std::vector<double> p_xPoints; //!< x of the points, at most 2
      std::vector<double> p_yPoints; //!< y of the points
      bool p_defined;                //!< Two points are held
      double p_slope;                //!< The slope, once computed
      double p_intercept;            //!< The intercept, once computed
  };
}

#endif
