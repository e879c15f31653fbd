#ifndef AdvancedStretchDialog_h
#define AdvancedStretchDialog_h

#include <QDialog>

class QHideEvent;
class QShowEvent;

namespace Orva {
  class AdvancedStretch;
  class CubeViewport;
  class Histogram;
  class Stretch;

  /**
   * The non-modal dialog that edits the stretch of each displayed band by
   * hand: one band editor for a gray view, or red, green and blue side by
   * side for a colour view. Every edit is reported with stretchChanged();
   * the getters give the edited stretches back.
   */
  class AdvancedStretchDialog : public QDialog {
      Q_OBJECT

    public:
      AdvancedStretchDialog(QWidget *parent);
      virtual ~AdvancedStretchDialog();

      void enableGrayMode(Stretch &stretch, Histogram &histogram);
      void enableRgbMode(Stretch &redStretch, Histogram &redHist,
                         Stretch &grnStretch, Histogram &grnHist,
                         Stretch &bluStretch, Histogram &bluHist);
      void updateForRGBMode(Stretch &redStretch, Histogram &redHist,
                            Stretch &grnStretch, Histogram &grnHist,
                            Stretch &bluStretch, Histogram &bluHist);
      void updateHistogram(Histogram const &histogram);
      void updateHistograms(Histogram const &red, Histogram const &grn, Histogram const &blu);

      bool isRgbMode() const;

      Stretch getGrayStretch();
      Stretch getRedStretch();
      Stretch getGrnStretch();
      Stretch getBluStretch();
      void destroyCurrentStretches();

      //! Set by the stretch tool while the dialog is set up for its viewport.
      bool p_enabled;

    signals:
      void stretchChanged();
      void visibilityChanged();

    public slots:
      void updateStretch(CubeViewport *viewport);

    protected slots:
      virtual void showEvent(QShowEvent *event) override;
      virtual void hideEvent(QHideEvent *event) override;

    private:
      AdvancedStretch *addBand(Stretch &stretch, Histogram &histogram, QString const &name,
                               QColor const &color);

      AdvancedStretch *p_grayStretch;
      AdvancedStretch *p_redStretch;
      AdvancedStretch *p_grnStretch;
      AdvancedStretch *p_bluStretch;
  };
}

#endif
