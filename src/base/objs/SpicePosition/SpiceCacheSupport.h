#ifndef SpiceCacheSupport_h
#define SpiceCacheSupport_h

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "PolynomialUnivariate.h"
#include "TableRecord.h"

namespace Orva {
  class Table;

  /**
   * The pieces that the time-dependent SPICE sources (positions and
   * rotations) share: their cache times, the interval search of the memory
   * cache, the three polynomials in scaled time with their fit and partials,
   * and the polynomial form of their cube tables. Errors name the class that
   * asked (`className`).
   */
  namespace SpiceCacheSupport {
    //! Three values at one time: an x, y, z position or three Euler angles.
    typedef std::array<double, 3> Triple;

    TableRecord doubleRecord(std::vector<std::string> const &names);
    PolynomialUnivariate polynomial(int degree, std::vector<double> const &coefficients);

    void appendEvenTimes(std::vector<double> &times, double startTime, double endTime, int size);
    int cacheInterval(std::vector<double> const &times, double et);
    void checkCacheRange(double startTime, double endTime, int size, char const *className);

    std::vector<double> fitTimes(std::vector<double> const &cacheTimes, std::size_t cachePoints);
    void fitPolynomials(std::size_t cachePoints, int degree,
                        std::vector<double> const &scaledTimes, std::vector<Triple> const &values,
                        std::vector<double> coefficients[3]);
    int degreeForPoints(double points, int degree);
    void checkCoefficients(int degree, std::vector<double> const &first,
                           std::vector<double> const &second, std::vector<double> const &third);
    bool changeDegree(double fullCacheSize, int asked, bool applied,
                      std::vector<double> const installed[3], int &degree,
                      std::vector<double> resized[3]);
    double coefficientPartial(int coeffIndex, int degree, double scaledTime,
                              char const *className);

    Table polynomialTable(std::string const &tableName, std::vector<std::string> const &fieldNames,
                          std::vector<double> const coefficients[3], int degree, double baseTime,
                          double timeScale);
    void readPolynomialTable(Table &table, std::vector<double> coefficients[3], double &baseTime,
                             double &timeScale, int &degree);
  }
}

#endif
