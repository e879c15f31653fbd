#ifndef BandSpinBox_h
#define BandSpinBox_h

#include <QMap>
#include <QSpinBox>
#include <QStringList>

namespace Orva {
  class Pvl;

  /**
   * A spin box whose value is a 1-based band number of a cube and whose text
   * is what a chosen keyword of the label's BandBin group gives that band
   * (a wavelength, a filter, ...), or the band number under the key
   * "BandNumber". Only keywords with one value per band become keys.
   */
  class BandSpinBox : public QSpinBox {
      Q_OBJECT

    public:
      BandSpinBox(QWidget *parent = nullptr);
      virtual ~BandSpinBox();

      void setBandBin(Pvl &label, const QString &key = "BandNumber");
      QStringList BandBinKeys();

      QSize sizeHint() const override;

    public slots:
      void setKey(QString key);
      void setKey(int key);

    protected:
      QValidator::State validate(QString &input, int &pos) const override;
      int valueFromText(QString const &text) const override;
      QString textFromValue(int val) const override;

    private:
      int p_bands;
      QMap<QString, QStringList> p_map;
      QString p_lastKey;
      QStringList p_keys;
  };
}

#endif
