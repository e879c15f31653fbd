#ifndef CubeViewport_h
#define CubeViewport_h

#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "Stretch.h"

class QTimer;

namespace Orva {
  class Brick;
  class Camera;
  class Cube;
  class CubeDataThread;
  class Projection;
  class Pvl;
  class PvlKeyword;
  class UniversalGroundMap;
  class ViewportBuffer;

  /**
   * A scroll area that shows one open cube at any zoom scale, as a gray
   * picture of one band or a colour picture of three. The cube values under
   * the visible area are held by one ViewportBuffer per displayed band,
   * filled asynchronously from the cube data thread; the viewport maps them
   * through one stretch per colour into its pixmap, which the derived
   * viewports draw.
   *
   * Coordinates: cube (sample, line) doubles with pixel centres at whole
   * numbers from (1, 1); contents pixels of the whole cube at the scale;
   * viewport pixels of the viewport widget. The scroll values are the
   * contents position shown at the viewport's centre pixel.
   */
  class CubeViewport : public QAbstractScrollArea {
      Q_OBJECT

    public:
      CubeViewport(Cube *cube, CubeDataThread *cubeData = nullptr, QWidget *parent = nullptr);
      virtual ~CubeViewport();

      //! The band and stretch of one display slot.
      class BandInfo {
        public:
          BandInfo();
          BandInfo(const BandInfo &other);
          ~BandInfo();
          BandInfo &operator=(BandInfo other);

          Stretch getStretch() const;
          void setStretch(const Stretch &newStretch);

          int band;

        private:
          Stretch *stretch;
      };

      void setCube(Cube *cube);
      int cubeSamples() const;
      int cubeLines() const;
      int cubeBands() const;

      bool isColor() const { return p_color; }
      //! The colour that fills the painted area before the image is drawn (black at first).
      QColor backgroundColor() const { return p_bgColor; }
      void setBackgroundColor(const QColor &color) { p_bgColor = color; }
      double scale() const { return p_scale; }
      bool cubeChanged() const { return p_saveEnabled; }

      //! The answers to the question about unsaved changes.
      enum ChangesAnswer { SaveChanges, DiscardChanges, KeepOpen };
      ChangesAnswer askAboutChanges();
      void settleChanges(ChangesAnswer answer);

      Cube *cube() const { return p_cube; }
      Projection *projection() const { return p_projection; }
      Camera *camera() const { return p_camera; }
      UniversalGroundMap *universalGroundMap() const { return p_groundMap; }

      int grayBand() const { return p_gray.band; }
      int redBand() const { return p_red.band; }
      int greenBand() const { return p_green.band; }
      int blueBand() const { return p_blue.band; }

      ViewportBuffer *grayBuffer() { return p_grayBuffer; }
      ViewportBuffer *redBuffer() { return p_redBuffer; }
      ViewportBuffer *greenBuffer() { return p_greenBuffer; }
      ViewportBuffer *blueBuffer() { return p_blueBuffer; }

      //! The rendered picture.
      const QPixmap &pixmap() const { return p_pixmap; }

      double fitScale() const;
      double fitScaleWidth() const;
      double fitScaleHeight() const;

      void viewportToCube(int x, int y, double &sample, double &line) const;
      void cubeToViewport(double sample, double line, int &x, int &y) const;
      void contentsToCube(int x, int y, double &sample, double &line) const;
      void cubeToContents(double sample, double line, int &x, int &y) const;

      double grayPixel(int sample, int line);
      double redPixel(int sample, int line);
      double greenPixel(int sample, int line);
      double bluePixel(int sample, int line);

      Stretch grayStretch() const;
      Stretch redStretch() const;
      Stretch greenStretch() const;
      Stretch blueStretch() const;

      bool eventFilter(QObject *o, QEvent *e) override;

      void getAllWhatsThisInfo(Pvl &pvl);
      void getBandFilterName(PvlKeyword &keyword);

      void cubeContentsChanged(QRect rect);
      void reopenReadWrite();

      QPoint cursorPosition() const;
      void setCursorPosition(int x, int y);
      bool cursorInside() const;
      void moveCursor(int x, int y);

      void setCaption();
      void updateWhatsThis();
      void getCubeArea(double &startSample, double &endSample,
                       double &startLine, double &endLine);

      void setAllBandStretches(Stretch stretch);
      void forgetStretches();

      void bufferUpdated(QRect rect);
      void paintPixmap(QRect rect);
      void paintPixmap();
      void shiftPixmap(int dx, int dy);
      void paintPixmapRects();
      void updateScrollBars(int x, int y);

    signals:
      void viewportUpdated();
      void mouseEnter();
      void mouseMove(QPoint);
      void mouseMove(QPoint, Qt::MouseButton);
      void mouseLeave();
      void mouseButtonPress(QPoint, Qt::MouseButton);
      void mouseButtonRelease(QPoint, Qt::MouseButton);
      void mouseDoubleClick(QPoint);
      void windowTitleChanged();
      void scaleChanged();
      void saveChanges();
      void discardChanges();
      void screenPixelsChanged();
      void progressChanged(int);
      void doneWithData(int, const Orva::Brick *);

    public slots:
      QSize sizeHint() const override;
      void setScale(double scale);
      void setScale(double scale, double sample, double line);
      void setScale(double scale, int x, int y);
      void center(int x, int y);
      void center(double sample, double line);

      virtual void viewRGB(int redBand, int greenBand, int blueBand);
      virtual void viewGray(int band);

      void stretchGray(const QString &string);
      void stretchRed(const QString &string);
      void stretchGreen(const QString &string);
      void stretchBlue(const QString &string);

      void stretchGray(const Stretch &stretch);
      void stretchRed(const Stretch &stretch);
      void stretchGreen(const Stretch &stretch);
      void stretchBlue(const Stretch &stretch);

      void stretchKnownGlobal();

      void cubeChanged(bool changed);
      void showEvent(QShowEvent *) override;
      void scrollBy(int dx, int dy);
      void changeCursor(QCursor cursor);
      void onProgressTimer();
      void enableProgress();

    public:
      //! A buffer reached a stretch action: compute and apply a new stretch for it.
      virtual void restretch(ViewportBuffer *buffer) = 0;

    protected slots:
      virtual void cubeDataChanged(int cubeId, const Orva::Brick *);

    protected:
      void forgetKnownStretches();
      void setKnownStretch(int band, const Stretch &stretch);
      //! The id under which the cube data thread serves this viewport's cube.
      int cubeId() const { return p_cubeId; }

      void scrollContentsBy(int dx, int dy) override;
      void resizeEvent(QResizeEvent *e) override;
      void paintEvent(QPaintEvent *e) override;
      void keyPressEvent(QKeyEvent *e) override;
      void closeEvent(QCloseEvent *event) override;

    private:
      void refreshBuffers(QRect viewportRect, const Brick *brick);
      void refillBuffers();
      QRect viewportRectOf(double startSample, double startLine, double endSample,
                           double endLine) const;
      void applyStretch(BandInfo &info, const Stretch &stretch);
      void placeBand(ViewportBuffer *buffer, BandInfo &info, int band);
      double readPixel(int band, int sample, int line);
      void checkBand(int band) const;
      static QString bandText(int band);

      QPixmap p_pixmap;
      std::vector<Stretch *> *p_bandStretches;
      std::vector<Stretch *> *p_knownStretches;
      ViewportBuffer *p_grayBuffer;
      ViewportBuffer *p_redBuffer;
      ViewportBuffer *p_greenBuffer;
      ViewportBuffer *p_blueBuffer;
      QColor p_bgColor;
      Cube *p_cube;
      Camera *p_camera;
      Projection *p_projection;
      UniversalGroundMap *p_groundMap;
      QTimer *p_progressTimer;
      double p_scale;
      bool p_color;
      BandInfo p_gray;
      BandInfo p_red;
      BandInfo p_green;
      BandInfo p_blue;
      Brick *p_pntBrick;
      bool p_saveEnabled;
      QImage *p_image;
      bool p_paintPixmap;
      bool p_updatingBuffers;
      QString p_whatsThisText;
      QString p_cubeWhatsThisText;
      QString p_viewportWhatsThisText;
      QList<QRect> *p_pixmapPaintRects;
      CubeDataThread *p_cubeData;
      int p_cubeId;
      bool p_thisOwnsCubeData;
  };
}

#endif
