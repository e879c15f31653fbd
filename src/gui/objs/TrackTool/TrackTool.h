#ifndef TrackTool_h
#define TrackTool_h

#include <string>

#include <QPoint>
#include <QString>

#include "Tool.h"

class QLabel;
class QStatusBar;

namespace Orva {
  class CubeViewport;
  class ViewportBuffer;
  class WarningWidget;

  /**
   * The status-bar tool of the viewer main window: while the mouse moves
   * over the current viewport it shows the cube sample and line under the
   * cursor, the latitude and longitude there when the cube has a map
   * projection or a camera, and the pixel values of the displayed bands. It
   * also owns the way to the status bar's warning indicator.
   */
  class TrackTool : public Tool {
      Q_OBJECT

    public:
      TrackTool(QStatusBar *bar);

      QStatusBar *getStatusBar() const { return p_sbar; }
      WarningWidget *warningWidget() const { return p_warningWidget; }

      void resetStatusWarning();
      void displayWarning(std::string &message, const std::string &detail);

      void clearLabels();
      void updateLabels(QPoint p);

      static QString pixelText(double value);

      //! What a ground lookup found at a cube position.
      enum GroundResult {
        NoGround,      //!< the viewport has neither a projection nor a camera
        GroundFailed,  //!< the position has no ground point
        GroundFound    //!< latitude and longitude were computed
      };
      static GroundResult groundPosition(CubeViewport *vp, double sample, double line,
                                         double &latitude, double &longitude);

      QLabel *sampleLabel() const { return p_sampLabel; }
      QLabel *lineLabel() const { return p_lineLabel; }
      QLabel *latLabel() const { return p_latLabel; }
      QLabel *lonLabel() const { return p_lonLabel; }
      QLabel *grayLabel() const { return p_grayLabel; }
      QLabel *redLabel() const { return p_redLabel; }
      QLabel *greenLabel() const { return p_grnLabel; }
      QLabel *blueLabel() const { return p_bluLabel; }

    public slots:
      void mouseMove(QPoint p) override;
      void mouseLeave() override;

    protected:
      void addConnections(MdiCubeViewport *cvp) override;
      void removeConnections(MdiCubeViewport *cvp) override;

    private slots:
      void locateCursor();

    private:
      void showPixel(QLabel *label, const QString &prefix, ViewportBuffer *buffer, QPoint p);

      QStatusBar *p_sbar;
      QLabel *p_sampLabel;
      QLabel *p_lineLabel;
      QLabel *p_latLabel;
      QLabel *p_lonLabel;
      QLabel *p_grayLabel;
      QLabel *p_redLabel;
      QLabel *p_grnLabel;
      QLabel *p_bluLabel;
      WarningWidget *p_warningWidget;
  };
}

#endif
