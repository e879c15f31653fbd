#ifndef CubeDisplayProperties_h
#define CubeDisplayProperties_h

#include <functional>

#include <QBitArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QAction;
class QMutex;

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Orva {

  class Cube;
  class PvlObject;
  class UniversalGroundMap;

  /**
   * The display settings of one loaded cube of the mosaic program: colour,
   * selection and what is drawn, with its footprint, camera statistics, an
   * open cube when pixels are needed and a ground map on request. Every view
   * reads and changes the settings through this object and follows it
   * through propertyChanged(); only properties some view supports cause the
   * signal and context-menu actions.
   */
  class CubeDisplayProperties : public QObject {
      Q_OBJECT

    public:
      //! The property ids; values are stored and streamed as plain integers.
      enum Property {
        Color = 0,
        Selected = 1,
        ShowDNs = 2,
        ShowFill = 3,
        ShowLabel = 4,
        ShowOutline = 5,
        Zooming = 6,
        ZOrdering = 7
      };
      Q_ENUM(Property)

      /**
       * While one lives (they nest), the property changes of many displays
       * make one bulk change, such as a selection of many cubes at once.
       * Every change is still stored and signalled at once, so every view
       * follows it; but a view may put off work that it does better once
       * for the lot (afterBulkChange()) until the outermost one ends.
       */
      class BulkChange {
        public:
          BulkChange();
          ~BulkChange() noexcept(false);
          BulkChange(BulkChange const &) = delete;
          BulkChange &operator=(BulkChange const &) = delete;
      };

      static bool inBulkChange();
      static void afterBulkChange(QObject *context, std::function<void()> work);

      CubeDisplayProperties(QString filename, QMutex *cameraMutex, QObject *parent = nullptr);
      virtual ~CubeDisplayProperties();

      //! The file name as given to the constructor.
      QString fileName() const { return m_filename; }
      QString displayName() const;

      Cube *cube();
      void closeCube();
      geos::geom::MultiPolygon *footprint(QMutex *cameraMutex);
      UniversalGroundMap *groundMap();

      //! The cube's resolution from its camera statistics, or Null.
      double resolution() const { return m_resolution; }
      //! The cube's emission angle from its camera statistics, or Null.
      double emissionAngle() const { return m_emissionAngle; }
      //! The cube's incidence angle from its camera statistics, or Null.
      double incidenceAngle() const { return m_incidenceAngle; }

      PvlObject toPvl() const;
      void fromPvl(PvlObject const &object);

      QVariant getValue(Property prop) const;
      void setValue(Property prop, QVariant value);
      void addSupport(Property prop);
      bool supports(Property prop);

      static bool allSupport(Property prop, QList<CubeDisplayProperties *> displays);
      static QColor randomColor();
      static QList<CubeDisplayProperties *> senderToData(QObject *sender);

      static QList<QAction *> getSupportedDisplayActions(QList<CubeDisplayProperties *> displays);
      static QList<QAction *> getSupportedZoomActions(QList<CubeDisplayProperties *> displays);
      static QList<QAction *> getSupportedZOrderActions(QList<CubeDisplayProperties *> displays);

      static QByteArray encodeValues(QMap<int, QVariant> const &values);
      static QMap<int, QVariant> decodeValues(QByteArray const &data);

    signals:
      void propertyChanged(CubeDisplayProperties *);
      void supportAdded(CubeDisplayProperties::Property);
      void moveUpOne();
      void moveToTop();
      void moveDownOne();
      void moveToBottom();
      void zoomFit();

    public slots:
      void setColor(QColor newColor);
      void setShowDNs(bool);
      void setShowFill(bool);
      void setShowLabel(bool);
      void setShowOutline(bool);
      void setSelected(bool);

    private slots:
      void askAlpha();
      void askNewColor();
      void showRandomColor();
      void toggleShowDNs();
      void toggleShowFill();
      void toggleShowLabel();
      void toggleShowOutline();

    private:
      CubeDisplayProperties(CubeDisplayProperties const &) = delete;
      CubeDisplayProperties &operator=(CubeDisplayProperties const &) = delete;

      void createManualFootprint(QMutex *cameraMutex);
      void readCameraStatistics();
      void toggle(Property prop);
      static QAction *newAction(QString const &text, QList<CubeDisplayProperties *> const &displays);

      QString m_filename;
      mutable QMap<int, QVariant> m_propertyValues;
      QBitArray m_propertiesUsed;
      Cube *m_cube;
      UniversalGroundMap *m_gMap;
      geos::geom::MultiPolygon *m_footprint;
      double m_resolution;
      double m_emissionAngle;
      double m_incidenceAngle;
  };
}

Q_DECLARE_METATYPE(QList<Orva::CubeDisplayProperties *>)

#endif
