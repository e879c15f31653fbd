#include "SpiceCacheSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "iException.h"
#include "iString.h"
#include "LeastSquares.h"
#include "LineEquation.h"
#include "Table.h"
#include "TableField.h"

namespace Orva {
  namespace SpiceCacheSupport {
    namespace {
      iException &programmer(std::string const &msg, char const *className, int line) {
        return iException::Message(iException::ProgrammerError, msg, className, line);
      }
    }

    //! A record of one Double field per name.
    TableRecord doubleRecord(std::vector<std::string> const &names) {
      TableRecord record;
      for (std::string const &name : names) {
        TableField field(name, TableField::Double, 1);
        record += field;
      }
      return record;
    }

    //! A one-variable polynomial of the degree with the coefficients; the basis checks the count.
    PolynomialUnivariate polynomial(int degree, std::vector<double> const &coefficients) {
      PolynomialUnivariate p(degree);
      p.SetCoefficients(coefficients);
      return p;
    }

    //! Appends size evenly spaced times from startTime to endTime (one point: startTime).
    void appendEvenTimes(std::vector<double> &times, double startTime, double endTime, int size) {
      double step = (size > 1) ? (endTime - startTime) / (size - 1) : 0.0;
      for (int i = 0; i < size; i++) times.push_back(i * step + startTime);
    }

    /**
     * The index of the first time of the cache interval that holds et; times
     * outside the cache fall in the first or last interval. Needs two times.
     */
    int cacheInterval(std::vector<double> const &times, double et) {
      auto above = std::upper_bound(times.begin(), times.end(), et);
      int index = (above == times.end()) ? (int) times.size() - 2
                                         : (int) (above - times.begin()) - 1;
      return std::max(index, 0);
    }

    //! The start may not lie after the end, and differing ends need two points or more.
    void checkCacheRange(double startTime, double endTime, int size, char const *className) {
      if (startTime > endTime) {
        throw programmer("Argument startTime must be less than or equal to endTime", className,
                         __LINE__);
      }
      if (startTime != endTime && size == 1) {
        throw programmer("Cache size must be more than 1 if startTime endTime differ", className,
                         __LINE__);
      }
    }

    //! The cache times a fit reads: the first one or two for a cache of that many points, else all.
    std::vector<double> fitTimes(std::vector<double> const &cacheTimes, std::size_t cachePoints) {
      std::vector<double> times(cacheTimes);
      if (cachePoints == 1 || cachePoints == 2) times.resize(cachePoints);
      return times;
    }

    /**
     * Fits one polynomial per component to the values read at the scaled
     * times of fitTimes: a cache of one point gives the constant, of two the
     * line through them, of any other count a least squares fit of the
     * degree.
     */
    void fitPolynomials(std::size_t cachePoints, int degree,
                        std::vector<double> const &scaledTimes, std::vector<Triple> const &values,
                        std::vector<double> coefficients[3]) {
      for (int k = 0; k < 3; k++) coefficients[k].clear();
      if (cachePoints == 1) {
        for (int k = 0; k < 3; k++) coefficients[k] = {values[0][k]};
        return;
      }
      if (cachePoints == 2) {
        for (int k = 0; k < 3; k++) {
          LineEquation line(scaledTimes[0], values[0][k], scaledTimes[1], values[1][k]);
          coefficients[k] = {line.Intercept(), line.Slope()};
        }
        return;
      }
      PolynomialUnivariate bases[3] = {PolynomialUnivariate(degree), PolynomialUnivariate(degree),
                                       PolynomialUnivariate(degree)};
      std::vector<std::unique_ptr<LeastSquares> > fits;
      for (int k = 0; k < 3; k++) fits.emplace_back(new LeastSquares(bases[k], false, 0, 0, false));
      for (std::size_t j = 0; j < values.size(); j++) {
        for (int k = 0; k < 3; k++) fits[k]->AddKnown({scaledTimes[j]}, values[j][k], 1.0);
      }
      for (int k = 0; k < 3; k++) {
        fits[k]->Solve(LeastSquares::SVD);
        for (int i = 0; i <= degree; i++) coefficients[k].push_back(bases[k].Coefficient(i));
      }
    }

    //! A cache of one or two points fixes the degree at 0 or 1; else the degree asked.
    int degreeForPoints(double points, int degree) {
      if (points == 1) return 0;
      if (points == 2) return 1;
      return degree;
    }

    //! Throws unless each of the three vectors holds degree + 1 coefficients.
    void checkCoefficients(int degree, std::vector<double> const &first,
                           std::vector<double> const &second, std::vector<double> const &third) {
      polynomial(degree, first);
      polynomial(degree, second);
      polynomial(degree, third);
    }

    /**
     * A new polynomial degree: a full cache of one or two points fixes it at
     * 0 or 1. Before coefficients are installed only degree takes it; once
     * they are, a different degree gets resized, the installed coefficients
     * extended with zeros or cut to it, and true says they are to be
     * installed.
     */
    bool changeDegree(double fullCacheSize, int asked, bool applied,
                      std::vector<double> const installed[3], int &degree,
                      std::vector<double> resized[3]) {
      asked = degreeForPoints(fullCacheSize, asked);
      if (!applied || asked == degree) {
        degree = asked;
        return false;
      }
      for (int k = 0; k < 3; k++) {
        resized[k] = installed[k];
        resized[k].resize(asked + 1, 0.0);
      }
      degree = asked;
      return true;
    }

    //! The derivative of a polynomial value with respect to coefficient coeffIndex: s^coeffIndex.
    double coefficientPartial(int coeffIndex, int degree, double scaledTime,
                              char const *className) {
      if (coeffIndex < 0 || coeffIndex > degree) {
        throw programmer("Coeff index, " + iString(coeffIndex) + " exceeds degree of polynomial",
                         className, __LINE__);
      }
      if (coeffIndex == 0) return 1.0;
      return std::pow(scaledTime, coeffIndex);
    }

    /**
     * The polynomial table: one record of the three coefficients per power,
     * constant first, then base time, time scale and degree.
     */
    Table polynomialTable(std::string const &tableName, std::vector<std::string> const &fieldNames,
                          std::vector<double> const coefficients[3], int degree, double baseTime,
                          double timeScale) {
      TableRecord record = doubleRecord(fieldNames);
      Table table(tableName, record);
      for (int i = 0; i <= degree; i++) {
        for (int k = 0; k < 3; k++) record[k] = coefficients[k][i];
        table += record;
      }
      record[0] = baseTime;
      record[1] = timeScale;
      record[2] = (double) degree;
      table += record;
      return table;
    }

    //! Reads a polynomial table (at least one record) written by polynomialTable.
    void readPolynomialTable(Table &table, std::vector<double> coefficients[3], double &baseTime,
                             double &timeScale, int &degree) {
      int last = table.RecordCount() - 1;
      for (int r = 0; r < last; r++) {
        TableRecord &record = table[r];
        for (int k = 0; k < 3; k++) coefficients[k].push_back(record[k]);
      }
      TableRecord &record = table[last];
      baseTime = record[0];
      timeScale = record[1];
      degree = (int) (double) record[2];
    }
  }
}
