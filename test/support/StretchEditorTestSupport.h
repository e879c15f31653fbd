#ifndef StretchEditorTestSupport_h
#define StretchEditorTestSupport_h
// Helpers of the stretch editors' tests: histograms of value ramps, the
// editors' controls found by type and text, and stretches built from pairs.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QWidget>

#include "Histogram.h"
#include "Stretch.h"

namespace StretchTest {

  //! A histogram of the values first, first + step, ... last, bins from first to last.
  inline Orva::Histogram ramp(double first, double last, int bins, double step = 1.0) {
    Orva::Histogram histogram(first, last, bins);
    std::vector<double> values;
    for (double v = first; v <= last + step / 2; v += step) values.push_back(v);
    histogram.AddData(values.data(), (unsigned int) values.size());
    return histogram;
  }

  //! A histogram of an n by n ramp image (sample + line), bins from 0 to 2 (n - 1): a triangle.
  inline Orva::Histogram rampImage(int n) {
    Orva::Histogram histogram(0, 2.0 * (n - 1), 2 * n - 1);
    std::vector<double> values;
    for (int line = 0; line < n; line++) {
      for (int sample = 0; sample < n; sample++) values.push_back(sample + line);
    }
    histogram.AddData(values.data(), (unsigned int) values.size());
    return histogram;
  }

  //! A stretch of the given pairs.
  inline Orva::Stretch pairs(std::vector<std::pair<double, double>> const &list) {
    Orva::Stretch stretch;
    for (auto const &p : list) stretch.AddPair(p.first, p.second);
    return stretch;
  }

  //! A stretch of the "input output" lines of a text (as a Python peer prints them).
  inline Orva::Stretch pairsOfLines(std::string const &text) {
    Orva::Stretch stretch;
    std::istringstream in(text);
    double input, output;
    while (in >> input >> output) stretch.AddPair(input, output);
    return stretch;
  }

  //! The n-th child of that type, in creation order.
  template <typename T> T *child(QWidget *widget, int n = 0) {
    QList<T *> all = widget->findChildren<T *>();
    return n < all.size() ? all[n] : nullptr;
  }

  inline QPushButton *button(QWidget *widget, QString const &text) {
    for (QPushButton *b : widget->findChildren<QPushButton *>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }

  //! The table's cells, row by row, as "input:output" joined by blanks.
  inline std::string tableText(QTableWidget *table) {
    std::string text;
    for (int row = 0; row < table->rowCount(); row++) {
      if (row > 0) text += " ";
      QTableWidgetItem *in = table->item(row, 0);
      QTableWidgetItem *out = table->item(row, 1);
      text += (in ? in->text().toStdString() : "-") + ":" + (out ? out->text().toStdString() : "-");
    }
    return text;
  }
}

#endif
