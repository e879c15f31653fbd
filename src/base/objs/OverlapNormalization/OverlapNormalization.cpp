/*
 * Computes one gain and one offset per image by weighted least squares, so that overlapping images
 * agree in level and contrast. Overlaps and held images are collected first; Solve then turns each
 * of them into a row of a linear system with one unknown per image. Offsets are solved from
 * differences of averages, gains from logarithms of ratios of standard deviations. Evaluate
 * applies the result to a pixel value and refuses to work until a solution exists.
 */
#include "OverlapNormalization.h"

#include <cmath>

#include "BasisFunction.h"
#include "iException.h"
#include "LeastSquares.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    //! The weight of a row that must hold: it pins its unknown.
    const double HoldWeight = 1.0e30;
  }

  // Takes ownership of the statistics: the destructor deletes every pointer, so each must come
  // from new, appear once in the list and not be deleted by the caller.
  OverlapNormalization::OverlapNormalization(std::vector<Statistics *> statsList)
      : p_imageStatistics(statsList), p_solved(false) {
    int n = static_cast<int>(statsList.size());
    p_gainFunction = new BasisFunction("BasisFunction", n, n);
    p_gainSolver = new LeastSquares(*p_gainFunction, false, 0, 0, false);
    p_offsetFunction = new BasisFunction("BasisFunction", n, n);
    p_offsetSolver = new LeastSquares(*p_offsetFunction, false, 0, 0, false);
    // Neutral corrections: a solution for offsets only leaves the gains at 1, and one for gains
    // only leaves the offsets at 0, so Evaluate can use one formula for every type.
    p_gains.assign(statsList.size(), 1.0);
    p_offsets.assign(statsList.size(), 0.0);
  }

  OverlapNormalization::~OverlapNormalization() {
    // The solvers were built on the basis functions, so they are destroyed before them.
    delete p_gainSolver;
    delete p_offsetSolver;
    delete p_gainFunction;
    delete p_offsetFunction;
    for (Statistics *stats : p_imageStatistics) delete stats;
  }

  // Unusable data is reported through the return value and nothing is stored, whereas bad indexes
  // and weights throw. The pixel check comes before the weight check, so an empty area with weight
  // 0 returns NoValidPixels.
  OverlapNormalization::AddOverlapResult OverlapNormalization::AddOverlap(
      Statistics const &area1, unsigned int index1, Statistics const &area2,
      unsigned int index2, double weight) {
    if (index1 >= p_imageStatistics.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "The index 1 is outside the bounds of the list.",
                                "OverlapNormalization", __LINE__);
    }
    if (index2 >= p_imageStatistics.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "The index 2 is outside the bounds of the list.",
                                "OverlapNormalization", __LINE__);
    }
    if (area1.ValidPixels() == 0 || area2.ValidPixels() == 0) return NoValidPixels;
    if (weight <= 0.0) {
      throw iException::Message(iException::ProgrammerError,
                                "All weights must be positive real numbers.",
                                "OverlapNormalization", __LINE__);
    }
    double average1 = area1.Average();
    double average2 = area2.Average();
    if (average1 == 0.0 || average2 == 0.0) return ZeroAverage;

    p_overlaps.push_back(Overlap{area1, area2, index1, index2});
    // Second minus first, matching the +1 and -1 of the row built in Solve. Averages 100 and 110
    // give 10, which offsets of 5 and -5 satisfy: both areas then average 105.
    p_averageDifferences.push_back(average2 - average1);
    p_weights.push_back(weight);
    // A new overlap makes the earlier solution stale, so Evaluate throws until Solve has run
    // again.
    p_solved = false;
    return Added;
  }

  /**
   * Records a held image. An index outside the images is refused here, since
   * a hold row for it would lie outside every row of the solution.
   */
  void OverlapNormalization::AddHeldImage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= p_imageStatistics.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "The index was out of bounds for the list of statistics.",
                                "OverlapNormalization", __LINE__);
    }
    p_heldImages.push_back(index);
  }

  // Each row states that the held image's unknown is 0, with a weight that outweighs ordinary
  // overlaps. For offsets this means no shift; for gains the unknown is a logarithm, so 0 means a
  // gain of 1.
  void OverlapNormalization::addHoldRows(LeastSquares &solver) const {
    for (int held : p_heldImages) {
      std::vector<double> row(p_imageStatistics.size(), 0.0);
      row[held] = 1.0;
      solver.AddKnown(row, 0.0, HoldWeight);
    }
  }

  void OverlapNormalization::Solve(SolutionType type) {
    if (p_overlaps.empty()) {
      throw iException::Message(iException::UserError, "None of the input images overlap",
                                "OverlapNormalization", __LINE__);
    }
    // Compares the number of rows with the number of unknowns; equality is enough. Three images
    // with two overlaps throw without a hold, since 2 < 3, and pass with one.
    if (p_heldImages.size() + p_overlaps.size() < p_imageStatistics.size()) {
      throw iException::Message(iException::UserError,
                                "The number of overlaps and holds must be greater than"
                                " the number of input images", "OverlapNormalization",
                                __LINE__);
    }

    std::size_t n = p_imageStatistics.size();
    // The row stands for the first image's unknown minus the second's. With three images, an
    // overlap of 0 and 2 gives 1, 0, -1.
    auto overlapRow = [n](Overlap const &o) {
      std::vector<double> row(n, 0.0);
      row[o.firstIndex] = 1.0;
      row[o.secondIndex] = -1.0;
      return row;
    };

    // Rows of the hold weight go to the solver first: Householder QR without
    // pivoting keeps its accuracy on rows of such different scales only when
    // the heaviest rows come first. The order changes nothing else.
    if (type == OffsetsOnly || type == GainsAndOffsets) {
      addHoldRows(*p_offsetSolver);
      for (std::size_t k = 0; k < p_overlaps.size(); k++) {
        p_offsetSolver->AddKnown(overlapRow(p_overlaps[k]), p_averageDifferences[k], p_weights[k]);
      }
      p_offsetSolver->Solve(LeastSquares::QRD);
      for (int i = 0; i < p_offsetFunction->CoefficientCount(); i++) {
        p_offsets[i] = p_offsetFunction->Coefficient(i);
      }
      if (type == OffsetsOnly) {
        p_solved = true;
        return;
      }
    }

    // Only the two gain types solve the gains; any other value solves nothing.
    if (type != GainsOnly && type != GainsAndOffsets) return;

    std::vector<std::vector<double>> rows;
    std::vector<double> values, weights;
    for (std::size_t k = 0; k < p_overlaps.size(); k++) {
      Overlap const &o = p_overlaps[k];
      double s1 = o.firstArea.StandardDeviation();
      double s2 = o.secondArea.StandardDeviation();
      // A flat first area would divide by zero, and a flat second area gives a ratio of 0, whose
      // logarithm is minus infinity. Both cases end up in the branch that ties the gains.
      double ratio = s1 == 0.0 ? 0.0 : s2 / s1;
      rows.push_back(overlapRow(o));
      if (s1 != 0.0 && ratio > 0.0) {
        // The logarithm turns the ratio of two gains into a difference, which a linear row can
        // express. Deviations 2 and 8 give log 4, met by gains 2 and 0.5: both areas then have
        // deviation 4.
        values.push_back(std::log(ratio));
        weights.push_back(p_weights[k]);
      }
      else {
        // The two gains are tied together.
        values.push_back(0.0);
        weights.push_back(HoldWeight);
      }
    }
    addHoldRows(*p_gainSolver);
    for (std::size_t k = 0; k < rows.size(); k++) {
      // Exact comparison works here because the tied rows hold a copy of HoldWeight, not a
      // computed value.
      if (weights[k] == HoldWeight) p_gainSolver->AddKnown(rows[k], values[k], weights[k]);
    }
    for (std::size_t k = 0; k < rows.size(); k++) {
      if (weights[k] != HoldWeight) p_gainSolver->AddKnown(rows[k], values[k], weights[k]);
    }
    p_gainSolver->Solve(LeastSquares::QRD);
    for (int i = 0; i < p_gainFunction->CoefficientCount(); i++) {
      // Undoes the logarithm, so a solved gain cannot be negative.
      p_gains[i] = std::exp(p_gainFunction->Coefficient(i));
    }
    p_solved = true;
  }

  // The upper bound suffices: a negative number passed in wraps to a huge unsigned value and is
  // refused too.
  void OverlapNormalization::checkIndex(unsigned int index) const {
    if (index >= p_imageStatistics.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "The index was out of bounds for the list of statistics.",
                                "OverlapNormalization", __LINE__);
    }
  }

  // The average of the whole image, not of an overlap area; Evaluate uses it as the pivot of the
  // gain.
  double OverlapNormalization::Average(unsigned int index) const {
    checkIndex(index);
    return p_imageStatistics[index]->Average();
  }

  double OverlapNormalization::Gain(unsigned int index) const {
    checkIndex(index);
    return p_gains[index];
  }

  double OverlapNormalization::Offset(unsigned int index) const {
    checkIndex(index);
    return p_offsets[index];
  }

  double OverlapNormalization::Evaluate(double dn, unsigned int index) const {
    if (!p_solved) {
      throw iException::Message(iException::ProgrammerError,
                                "The least squares equation has not been successfully "
                                "solved yet.", "OverlapNormalization", __LINE__);
    }
    // Special pixel values lie below the valid range and pass through unchanged, since the
    // arithmetic would destroy their meaning.
    if (dn < ValidMinimum) return dn;
    // The gain stretches distances from the image average, so it leaves the average itself in
    // place; only the offset moves it. With average 100, gain 2 and offset 5, a dn of 110 becomes
    // 10 * 2 + 100 + 5 = 125.
    return ((dn - Average(index)) * Gain(index) + Average(index)) + Offset(index);
  }
}
