/*
 * Frees the input and output arrays with delete [], so a subclass must allocate them with new [];
 * the table hooks default to doing nothing.
 */
#include "QStretch.h"

namespace Orva {

  QStretch::QStretch(QObject *parent)
      : QObject(parent), p_min(0.0), p_max(0.0), p_inputs(nullptr), p_outputs(nullptr) {
  }


  QStretch::~QStretch() {
    delete [] p_inputs;
    delete [] p_outputs;
  }


  void QStretch::connectTable(QTableWidget *) {
  }


  void QStretch::disconnectTable(QTableWidget *) {
  }


  void QStretch::setMinMax(double min, double max) {
    p_min = min;
    p_max = max;
  }
}
