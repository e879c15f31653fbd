#ifndef StretchTool_h
#define StretchTool_h

#include <string>

#include <QPointer>
#include <QRect>

#include "Histogram.h"
#include "Statistics.h"
#include "Stretch.h"
#include "Tool.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Orva {
  class AdvancedStretchDialog;
  class Cube;
  class CubeViewport;
  class ViewportBuffer;

  /**
   * The viewer tool that maps pixel values to screen intensities. It gives
   * every workspace viewport its first (global) stretch on the viewport's
   * restretch request, and lets the user stretch regionally (the view or a
   * rubber-band rectangle), reset to the global stretch, type a minimum and
   * a maximum, copy a stretch to the other bands or viewports, hold "Show
   * Global", and edit the stretches in the advanced dialog.
   *
   * Every stretch made here has two pairs, a low DN to 0 and a high DN to
   * 255; only the pairs of a band's current stretch are replaced, so its
   * special-pixel outputs stay as the viewport set them.
   */
  class StretchTool : public Tool {
      Q_OBJECT

    public:
      //! Which displayed band a stretch concerns.
      enum StretchBand {
        Gray = 0,
        Red = 1,
        Green = 2,
        Blue = 3,
        All = 4
      };

      StretchTool(QWidget *parent);
      virtual ~StretchTool();

      void addTo(QMenu *menu) override;
      using Tool::addTo;

      static Stretch stretchBand(CubeViewport *cvp, StretchBand band);
      static Stretch stretchBuffer(ViewportBuffer *buffer, QRect rect);
      static Statistics statsFromCube(Cube *cube, int band);
      static Histogram histFromCube(Cube *cube, int band, double minimum, double maximum);
      static Statistics statsFromBuffer(ViewportBuffer *buffer, QRect rect);
      static Histogram histFromBuffer(ViewportBuffer *buffer, QRect rect,
                                      double minimum, double maximum);
      static Histogram histFromBuffer(ViewportBuffer *buffer);

      void stretchRect(CubeViewport *cvp, QRect rect);
      void updateAdvStretchDialogforAll();

      //! The advanced dialog, owned by the tool's parent.
      AdvancedStretchDialog *advancedDialog() const { return m_advancedStretch; }

    signals:
      void stretchChipViewport(Stretch *stretch, CubeViewport *viewport);
      void warningSignal(std::string &message, std::string exception);

    public slots:
      void stretchGlobal();
      void stretchGlobal(CubeViewport *cvp);
      void stretchGlobalAllBands();
      void stretchGlobalAllViewports();
      void stretchRegional();
      void stretchRegional(CubeViewport *cvp);
      void updateTool() override;

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;
      void enableRubberBandTool() override;
      void screenPixelsChanged() override;
      void updateHistograms();
      void rubberBandComplete() override;
      void setCubeViewport(CubeViewport *cvp);
      void stretchRequested(MdiCubeViewport *cvp, int bandId) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QString menuName() const override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void stretchChanged();
      void advancedStretchChanged();
      void changeStretch();
      void showAdvancedDialog();
      void setStretchAcrossBands();
      void setStretchAllViewports();
      void stretchBandChanged(int);

    private:
      static Stretch withPairs(Stretch stretch, double low, double high);
      static Stretch withPairsOf(Stretch stretch, const Stretch &pairs);
      void loadDialogStretches(CubeViewport *cvp);
      void showRangeFields(bool shown);

      AdvancedStretchDialog *m_advancedStretch;
      QToolButton *m_copyButton;
      QToolButton *m_resetButton;
      QToolButton *m_regionalButton;
      QPushButton *m_showGlobalButton;
      QAction *m_globalAction;
      QAction *m_regionalAction;
      QAction *m_allBandsAction;
      QComboBox *m_bandCombo;
      QLineEdit *m_minEdit;
      QLineEdit *m_maxEdit;
      StretchBand m_currentBand;
      Stretch *m_preGlobalStretches;  //!< Gray, red, green, blue while "Show Global" is down.
      Stretch *m_chipStretch;
      //! The viewport whose stretches the dialog's band editors hold.
      QPointer<CubeViewport> m_dialogViewport;
  };
}

#endif
