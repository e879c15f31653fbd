/*
 * Puts an optional label before the text QProgressBar formats itself; setText only stores the
 * label, and an empty one adds no blank.
 */
#include "ProgressBar.h"

namespace Orva {

  ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent) {}

  ProgressBar::ProgressBar(QString text, QWidget *parent) : QProgressBar(parent), p_text(text) {}

  ProgressBar::~ProgressBar() {}

  void ProgressBar::setText(QString text) {
    p_text = text;
  }

  QString ProgressBar::text() const {
    if (p_text.isEmpty()) return QProgressBar::text();
    return p_text + " " + QProgressBar::text();
  }
}
