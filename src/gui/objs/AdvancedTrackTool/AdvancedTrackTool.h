#ifndef AdvancedTrackTool_h
#define AdvancedTrackTool_h

#include <string>

#include <QPoint>

#include "Tool.h"

class QAction;

namespace Orva {
  class TableMainWindow;

  /**
   * The viewer tool that tabulates everything known about the pixel under
   * the mouse in the window "Advanced Tracking": image position, band and
   * pixel value, latitudes and longitudes in their conventions, projected
   * coordinates, photometric angles, azimuths, spacecraft position, times,
   * file and, for a mosaic, the input image the pixel came from. Each mouse
   * move rewrites the window's current row (one row per linked viewport
   * when the current viewport is linked); recording (the R key, or a point
   * handed over by the find tool) keeps those rows and moves on.
   *
   * The tool is active from construction; hiding the table window switches
   * it off and showing it switches it on again.
   */
  class AdvancedTrackTool : public Tool {
      Q_OBJECT

    public:
      //! The table's columns, in order.
      enum Column {
        ID, SAMPLE, LINE, BAND, PIXEL, PLANETOCENTRIC_LAT, PLANETOGRAPHIC_LAT, EAST_LON_360,
        WEST_LON_360, EAST_LON_180, WEST_LON_180, PROJECTED_X, PROJECTED_Y, RADIUS, POINT_X,
        POINT_Y, POINT_Z, RIGHT_ASCENSION, DECLINATION, RESOLUTION, PHASE, INCIDENCE, EMISSION,
        LOCAL_INCIDENCE, LOCAL_EMISSION, NORTH_AZIMUTH, SUN_AZIMUTH, SOLAR_LONGITUDE,
        SPACECRAFT_X, SPACECRAFT_Y, SPACECRAFT_Z, SPACECRAFT_AZIMUTH, SLANT, EPHEMERIS_TIME,
        SOLAR_TIME, UTC, PATH, FILENAME, SERIAL_NUMBER, TRACK_MOSAIC_INDEX,
        TRACK_MOSAIC_FILENAME, TRACK_MOSAIC_SERIAL_NUMBER, NOTES, COLUMN_COUNT
      };

      AdvancedTrackTool(QWidget *parent);
      virtual ~AdvancedTrackTool();

      bool eventFilter(QObject *o, QEvent *e) override;
      void addTo(QMenu *menu) override;
      using Tool::addTo;
      void addToPermanent(QToolBar *bar) override;

      //! The table window and the tracking action, for the program and its tests.
      TableMainWindow *tableWindow() const { return p_tableWin; }
      QAction *trackingAction() const { return p_action; }
      //! The Id the next tracked row gets.
      int nextId() const { return p_id; }
      //! The rows written by the last update.
      int rowsOfLastUpdate() const { return p_numRows; }

    public slots:
      void mouseMove(QPoint p) override;
      void mouseLeave() override;
      void record(QPoint p);
      void updateRow(QPoint p);
      void updateRow(MdiCubeViewport *cvp, QPoint p, int row);
      void record();
      void updateID();
      void TrackMosaicOrigin(MdiCubeViewport *cvp, int piLine, int piSample, int &piOrigin,
                             std::string &psSrcFileName, std::string &psSrcSerialNum);

    protected:
      QString menuName() const override;

    private:
      QAction *p_action;
      TableMainWindow *p_tableWin;
      int p_id;
      int p_numRows;
  };
}

#endif
