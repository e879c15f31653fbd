/*
 * Keeps one list of texts per key in p_map and shows band val as entry val - 1 of the current
 * key's list. setBandBin fills the map from a label, and setKey switches the list while the band
 * stays. Qt calls textFromValue to draw and validate and valueFromText to read typing, all through
 * p_lastKey.
 */
#include "BandSpinBox.h"

#include <algorithm>
#include <iostream>

#include <QFontMetrics>

#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  BandSpinBox::BandSpinBox(QWidget *parent) : QSpinBox(parent), p_bands(1) {
    p_lastKey = "BandNumber";
    p_map[p_lastKey] = QStringList("1");
    setValue(1);
    setMinimum(1);
    setMaximum(1);
  }


  BandSpinBox::~BandSpinBox() {}


  /**
   * Rebuilds the texts from a cube label: the band numbers under
   * "BandNumber" and every BandBin keyword of one value per band under its
   * own name; then makes key current and goes back to band 1.
   */
  void BandSpinBox::setBandBin(Pvl &label, const QString &key) {
    // Drops every connection made from this box's signals, so callers must connect again after
    // each new label.
    disconnect();
    p_map.clear();

    PvlObject &cube = label.FindObject("OrvaCube");
    int bands = iString(cube.FindObject("Core").FindGroup("Dimensions").FindKeyword("Bands")[0])
                  .ToInteger();
    p_bands = bands;

    QStringList numbers;
    for (int i = 1; i <= bands; i++) numbers << QString::number(i);
    p_map["BandNumber"] = numbers;

    if (cube.HasGroup("BandBin")) {
      PvlGroup &bandBin = cube.FindGroup("BandBin");
      for (int k = 0; k < bandBin.Keywords(); k++) {
        PvlKeyword &keyword = bandBin[k];
        // Skipping other sizes keeps one text per band in each list: with 3 bands, a keyword of 2
        // values gets no key.
        if (keyword.Size() != bands) continue;
        QStringList texts;
        for (int i = 0; i < keyword.Size(); i++) texts << iString::ToQt(keyword[i]);
        p_map[iString::ToQt(keyword.Name())] = texts;
      }
    }

    // Throws when the new label lacks key; p_map and p_bands are then already new, while p_keys
    // and the range are still the old ones.
    setKey(key);
    p_keys = p_map.keys();
    setValue(1);
    setMinimum(1);
    setMaximum(bands);
    updateGeometry();
  }


  QStringList BandSpinBox::BandBinKeys() {
    return p_keys;
  }


  void BandSpinBox::setKey(QString key) {
    if (!p_map.contains(key)) {
      throw iException::Message(iException::ProgrammerError, "Invalid key", __FILE__, __LINE__);
    }
    if (key == p_lastKey) return;
    p_lastKey = key;
    // Setting a suffix and taking it back makes the spin box ask for its text again.
    setSuffix("a");
    setSuffix("");
    repaint();
    updateGeometry();
  }


  // Positions follow QMap's sorted, case-sensitive key order; before the first setBandBin the list
  // is empty and every position throws.
  void BandSpinBox::setKey(int key) {
    if (key < 0 || key >= p_keys.size()) {
      throw iException::Message(iException::ProgrammerError, "Invalid key", __FILE__, __LINE__);
    }
    setKey(p_keys[key]);
  }


  QString BandSpinBox::textFromValue(int val) const {
    if (val < 1 || val > p_bands) {
      std::cout << "BandSpinBox:  Bad index in textFromValue" << std::endl;
      return "Error";
    }
    if (!p_map.contains(p_lastKey)) {
      std::cout << "BandSpinBox:  Bad value for p_lastKey in textFromValue" << std::endl;
      return "Error";
    }
    // On a const map operator[] returns a copy and inserts nothing; the reference keeps that copy
    // alive.
    const QStringList &texts = p_map[p_lastKey];
    // Entries past the list (a label that failed half-way) read as errors too.
    if (val - 1 >= texts.size()) {
      std::cout << "BandSpinBox:  Bad index in textFromValue" << std::endl;
      return "Error";
    }
    return texts[val - 1];
  }


  // Bands that share a text resolve to the lowest one; an unknown text gives -1, below the range.
  int BandSpinBox::valueFromText(QString const &text) const {
    QStringList texts = p_map.value(p_lastKey);
    for (int i = 0; i < texts.size(); i++) {
      if (texts[i] == text) return i + 1;
    }
    std::cout << "BandSpinBox:  Bad text in valueFromText" << std::endl;
    return -1;
  }


  // Matches case-sensitive prefixes: with Green and Grey, "Gre" is Intermediate, "Green"
  // Acceptable and "red" Invalid.
  QValidator::State BandSpinBox::validate(QString &input, int &) const {
    QStringList texts = p_map.value(p_lastKey);
    int starting = 0;
    bool exact = false;
    for (const QString &t : texts) {
      if (t.startsWith(input)) {
        starting++;
        if (t == input) exact = true;
      }
    }
    if (starting == 0) return QValidator::Invalid;
    if (exact) return QValidator::Acceptable;
    return QValidator::Intermediate;
  }


  QSize BandSpinBox::sizeHint() const {
    QFontMetrics metrics(font());
    int widest = 0;
    for (int v = minimum(); v <= maximum(); v++) {
      widest = std::max(widest, metrics.horizontalAdvance(textFromValue(v)));
    }
    int first = metrics.horizontalAdvance(textFromValue(minimum()));
    int last = metrics.horizontalAdvance(textFromValue(maximum()));
    QSize hint = QAbstractSpinBox::sizeHint();
    // The base hint measures only the texts of the lowest and highest band, so the wider of those
    // is swapped for the widest of all: widths 10, 80 and 12 add 80 - 12 + 5 = 73.
    hint.setWidth(hint.width() + widest - std::max(first, last) + 5);
    return hint;
  }
}
