#include "CubeDisplayProperties.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include <geos/geom/MultiPolygon.h>

#include <QAction>
#include <QBuffer>
#include <QColorDialog>
#include <QDataStream>
#include <QInputDialog>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>

#include "Cube.h"
#include "Filename.h"
#include "ImagePolygon.h"
#include "MosaicProjectName.h"
#include "iException.h"
#include "iString.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "UniversalGroundMap.h"

namespace Orva {

  /**
   * Opens the cube and obtains its footprint (read from its blob, or traced
   * under the camera lock) and its camera statistics. Fails with the cube's
   * open error or the footprint error.
   */
  CubeDisplayProperties::CubeDisplayProperties(QString filename, QMutex *cameraMutex,
                                               QObject *parent)
      : QObject(parent), m_filename(filename), m_cube(nullptr), m_gMap(nullptr),
        m_footprint(nullptr), m_resolution(Null), m_emissionAngle(Null),
        m_incidenceAngle(Null) {
    qRegisterMetaType<CubeDisplayProperties::Property>("CubeDisplayProperties::Property");
    setShowFill(true);
    setShowOutline(true);
    setShowDNs(false);
    setShowLabel(false);
    setSelected(false);
    setValue(Color, randomColor());

    try {
      cube();
      footprint(cameraMutex);
    }
    catch (iException &) {
      delete m_cube;
      m_cube = nullptr;
      throw;
    }

    readCameraStatistics();
  }

  CubeDisplayProperties::~CubeDisplayProperties() {
    delete m_cube;
    m_cube = nullptr;
    delete m_gMap;
    m_gMap = nullptr;
    delete m_footprint;
    m_footprint = nullptr;
  }

  //! The name and extension of the expanded file name, without its directory.
  QString CubeDisplayProperties::displayName() const {
    return Filename::ToQt(Filename(Filename::ToStd(m_filename)).Name());
  }

  //! The open cube, opened read-only on first use.
  Cube *CubeDisplayProperties::cube() {
    if (!m_cube) {
      Cube *opened = new Cube;
      try {
        opened->open(Filename::ToStd(m_filename), "r");
      }
      catch (iException &) {
        delete opened;
        throw;
      }
      m_cube = opened;
    }
    return m_cube;
  }

  //! Closes the cube; a later cube() opens it again.
  void CubeDisplayProperties::closeCube() {
    delete m_cube;
    m_cube = nullptr;
  }

  /**
   * The footprint (owned by this object): the cube's "Footprint" blob, or,
   * when it cannot be read, one traced through the camera.
   */
  geos::geom::MultiPolygon *CubeDisplayProperties::footprint(QMutex *cameraMutex) {
    if (m_footprint) return m_footprint;

    try {
      ImagePolygon poly;
      cube()->read(poly);
      if (!poly.Polygons()) {
        throw iException::Message(iException::IoError, "The footprint blob holds no polygon",
                                  "CubeDisplayProperties", __LINE__);
      }
      m_footprint = PolygonTools::CopyMultiPolygon(poly.Polygons());
    }
    catch (iException &) {
      iException::Clear();
      try {
        createManualFootprint(cameraMutex);
      }
      catch (iException &) {
        throw iException::Message(iException::IoError,
                                  "Could not read the footprint from cube [" +
                                  Filename::ToStd(displayName()) +
                                  "]. Please make sure outlinegen has been run",
                                  "CubeDisplayProperties", __LINE__);
      }
    }
    return m_footprint;
  }

  /**
   * Traces the footprint with the cube's camera, about ten steps along each
   * axis, holding the camera lock for the whole run; the result is not
   * written back to the cube.
   */
  void CubeDisplayProperties::createManualFootprint(QMutex *cameraMutex) {
    QMutexLocker locker(cameraMutex);
    Cube *c = cube();
    int sampleIncrement = std::max(c->getSampleCount() / 10, 1);
    int lineIncrement = std::max(c->getLineCount() / 10, 1);
    ImagePolygon poly;
    poly.Create(*c, sampleIncrement, lineIncrement, 1, 1, 0, 0, 1, false);
    if (!poly.Polygons()) {
      throw iException::Message(iException::IoError, "Tracing gave no polygon",
                                "CubeDisplayProperties", __LINE__);
    }
    m_footprint = PolygonTools::CopyMultiPolygon(poly.Polygons());

    iException::Message(iException::UserError,
                        "Warning: Polygon re-calculated for [" + Filename::ToStd(displayName()) +
                        "] which can be very slow",
                        "CubeDisplayProperties", __LINE__);
    iException::Report();
  }

  /**
   * Reads resolution, emission and incidence angle from the cube's
   * "CameraStatistics" table: a Text field naming the statistic is followed,
   * three fields on, by its Double value.
   */
  void CubeDisplayProperties::readCameraStatistics() {
    try {
      Table table("CameraStatistics", Filename::ToStd(m_filename));
      for (int r = 0; r < table.RecordCount(); r++) {
        TableRecord &record = table[r];
        for (int f = 0; f < record.FieldCount(); f++) {
          if (record[f].GetType() != TableField::Text) continue;
          std::string name = std::string(record[f]).substr(0, 10);
          double *target = nullptr;
          if (name == "Resolution") target = &m_resolution;
          else if (name == "EmissionAn") target = &m_emissionAngle;
          else if (name == "IncidenceA") target = &m_incidenceAngle;
          if (!target) continue;
          if (f + 3 < record.FieldCount() && record[f + 3].GetType() == TableField::Double) {
            *target = double(record[f + 3]);
          }
        }
      }
    }
    catch (iException &) {
      iException::Clear();
      iException::Message(iException::IoError,
                          "Please run geomreport with the attach option. Camera statistics "
                          "will be unavailable for [" + Filename::ToStd(m_filename) + "]",
                          "CubeDisplayProperties", __LINE__);
      iException::Report();
    }
  }

  /**
   * The ground map of the cube, camera first, made from the file's label on
   * first use. A failure stores nothing, so a later call tries again.
   */
  UniversalGroundMap *CubeDisplayProperties::groundMap() {
    if (!m_gMap) {
      Pvl label(Filename(Filename::ToStd(m_filename)).Expanded());
      m_gMap = new UniversalGroundMap(label, UniversalGroundMap::PreferCamera);
    }
    return m_gMap;
  }

  //! The object "CubeProperties": the file name and the property values.
  PvlObject CubeDisplayProperties::toPvl() const {
    PvlObject output("CubeProperties");
    output.AddKeyword(PvlKeyword("Filename", Filename::ToStd(MosaicProjectName::of(m_filename))));
    output.AddKeyword(PvlKeyword("Values", iString(QString(encodeValues(m_propertyValues).toHex()))));
    return output;
  }

  /**
   * Replaces every property value by those of the object's "Values". No
   * signal is emitted and the supported properties are kept.
   */
  void CubeDisplayProperties::fromPvl(PvlObject const &object) {
    std::string hex = object["Values"][0];
    m_propertyValues = decodeValues(QByteArray::fromStdString(hex));
  }

  /**
   * The values map as a Qt 4.6 data stream: a count, then from the highest id
   * down each id and its value. A colour of another spec than RGB (HSV, HSL,
   * CMYK) is written as the same colour in RGB, the one form of a colour
   * that the reader takes.
   */
  QByteArray CubeDisplayProperties::encodeValues(QMap<int, QVariant> const &values) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_4_6);
    // Qt 4 wrote maps from the highest key down; Qt 5 would write them upwards.
    stream << quint32(values.size());
    for (auto it = values.end(); it != values.begin();) {
      --it;
      QVariant value = it.value();
      if (value.userType() == QMetaType::QColor) {
        QColor const color = value.value<QColor>();
        if (color.isValid() && color.spec() != QColor::Rgb) value = QColor(color.toRgb());
      }
      stream << qint32(it.key()) << value;
    }
    buffer.close();
    return bytes;
  }

  namespace {
    //! Big-endian reads that fail at the end of the data.
    class StreamReader {
      public:
        explicit StreamReader(QByteArray const &data) : m_data(data), m_pos(0) {}

        bool u8(quint8 &value) {
          if (m_pos + 1 > m_data.size()) return false;
          value = static_cast<quint8>(m_data[m_pos++]);
          return true;
        }

        bool u16(quint16 &value) {
          quint8 hi, lo;
          if (!u8(hi) || !u8(lo)) return false;
          value = static_cast<quint16>((hi << 8) | lo);
          return true;
        }

        bool u32(quint32 &value) {
          quint16 hi, lo;
          if (!u16(hi) || !u16(lo)) return false;
          value = (static_cast<quint32>(hi) << 16) | lo;
          return true;
        }

      private:
        QByteArray const &m_data;
        int m_pos;
    };

    bool isHexText(QByteArray const &text) {
      if (text.size() % 2 != 0) return false;
      for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      }
      return true;
    }
  }

  /**
   * Reads the hexadecimal text of a values map. Only the layout toPvl writes
   * is accepted: ids 0 to 7 holding a bool, an RGB colour or an invalid
   * value. Anything else counts as a stream that ends early and gives an
   * empty map; no other type is ever built from project data.
   */
  QMap<int, QVariant> CubeDisplayProperties::decodeValues(QByteArray const &hex) {
    QMap<int, QVariant> none;
    if (!isHexText(hex)) return none;
    QByteArray data = QByteArray::fromHex(hex);
    StreamReader in(data);

    quint32 count;
    if (!in.u32(count)) return none;
    // Each entry takes at least nine bytes.
    if (count > static_cast<quint32>(data.size()) / 9) return none;

    QMap<int, QVariant> values;
    for (quint32 i = 0; i < count; i++) {
      quint32 id, type;
      quint8 isNull;
      if (!in.u32(id) || !in.u32(type) || !in.u8(isNull)) return none;
      if (id > ZOrdering) return none;

      QVariant value;
      if (type == QMetaType::Bool) {
        quint8 flag;
        if (!in.u8(flag)) return none;
        value = QVariant(flag != 0);
      }
      else if (type == QMetaType::QColor) {
        quint8 colorSpec;
        quint16 alpha, red, green, blue, pad;
        if (!in.u8(colorSpec) || !in.u16(alpha) || !in.u16(red) || !in.u16(green) ||
            !in.u16(blue) || !in.u16(pad)) {
          return none;
        }
        if (colorSpec == QColor::Rgb) value = QColor(QColor::fromRgba64(red, green, blue, alpha));
        else if (colorSpec == QColor::Invalid) value = QColor();
        else return none;
      }
      else if (type == QMetaType::UnknownType) {
        // An invalid variant is followed by a null string.
        quint32 length;
        if (!in.u32(length) || length != 0xffffffffu) return none;
      }
      else {
        return none;
      }
      values.insert(static_cast<int>(id), value);
    }
    return values;
  }

  /**
   * The stored value, invalid when never set; reading an unset id records
   * it with an invalid value.
   */
  namespace {
    //! The bulk changes open on this thread and the work put off until the outermost ends.
    struct BulkChangeState {
      int depth = 0;
      QList<std::pair<QPointer<QObject>, std::function<void()>>> work;
    };

    BulkChangeState &bulkChangeState() {
      thread_local BulkChangeState state;
      return state;
    }
  }

  CubeDisplayProperties::BulkChange::BulkChange() {
    bulkChangeState().depth++;
  }

  /**
   * Ending the outermost bulk change runs the work put off meanwhile, in
   * the order it was put off, skipping work whose context has gone; work
   * put off by that work runs too. An error of the work is passed on,
   * unless another error is already leaving the scope of the bulk change.
   */
  CubeDisplayProperties::BulkChange::~BulkChange() noexcept(false) {
    BulkChangeState &state = bulkChangeState();
    if (--state.depth > 0) return;
    bool unwinding = std::uncaught_exceptions() > 0;
    while (!state.work.isEmpty()) {
      auto next = state.work.takeFirst();
      if (!next.first) continue;
      if (!unwinding) {
        next.second();
        continue;
      }
      try {
        next.second();
      }
      catch (...) {
      }
    }
  }

  //! Whether a bulk change is open on this thread.
  bool CubeDisplayProperties::inBulkChange() {
    return bulkChangeState().depth > 0;
  }

  /**
   * Runs the work when the outermost bulk change of this thread ends, or at
   * once when none is open; work whose context has been destroyed by then
   * does not run.
   */
  void CubeDisplayProperties::afterBulkChange(QObject *context, std::function<void()> work) {
    BulkChangeState &state = bulkChangeState();
    if (state.depth == 0) {
      if (context) work();
      return;
    }
    state.work.append({QPointer<QObject>(context), std::move(work)});
  }

  QVariant CubeDisplayProperties::getValue(Property prop) const {
    return m_propertyValues[prop];
  }

  /**
   * Stores a changed value; propertyChanged() follows only for a supported
   * property.
   */
  void CubeDisplayProperties::setValue(Property prop, QVariant value) {
    if (m_propertyValues.contains(prop) && m_propertyValues.value(prop) == value) return;
    if (!m_propertyValues.contains(prop) && !value.isValid()) return;
    m_propertyValues[prop] = value;
    if (supports(prop)) emit propertyChanged(this);
  }

  //! Declares that some view shows or uses the property.
  void CubeDisplayProperties::addSupport(Property prop) {
    if (supports(prop)) return;
    if (m_propertiesUsed.size() <= prop) m_propertiesUsed.resize(prop + 1);
    m_propertiesUsed.setBit(prop);
    emit supportAdded(prop);
  }

  bool CubeDisplayProperties::supports(Property prop) {
    return prop >= 0 && prop < m_propertiesUsed.size() && m_propertiesUsed.testBit(prop);
  }

  //! Whether every display of a non-empty list supports the property.
  bool CubeDisplayProperties::allSupport(Property prop,
                                         QList<CubeDisplayProperties *> displays) {
    if (displays.isEmpty()) return false;
    for (CubeDisplayProperties *display : displays) {
      if (!display->supports(prop)) return false;
    }
    return true;
  }

  /**
   * A random colour that is never dark (red + green + blue above 299), with
   * alpha 60, from a generator that is safe on every thread.
   */
  QColor CubeDisplayProperties::randomColor() {
    QRandomGenerator *generator = QRandomGenerator::global();
    int red, green, blue;
    do {
      red = generator->generate() % 256;
      green = generator->generate() % 256;
      blue = generator->generate() % 256;
    } while (red + green + blue <= 299);
    return QColor(red, green, blue, 60);
  }

  //! The displays an action acts on; empty without a sending action.
  QList<CubeDisplayProperties *> CubeDisplayProperties::senderToData(QObject *sender) {
    QAction *action = qobject_cast<QAction *>(sender);
    if (!action) return QList<CubeDisplayProperties *>();
    return action->data().value<QList<CubeDisplayProperties *>>();
  }

  //! An action acting on the displays, child of the first.
  QAction *CubeDisplayProperties::newAction(QString const &text,
                                            QList<CubeDisplayProperties *> const &displays) {
    QAction *action = new QAction(text, displays.first());
    action->setData(QVariant::fromValue(displays));
    return action;
  }

  //! Colour, label, fill, pixel and outline actions for the displays.
  QList<QAction *> CubeDisplayProperties::getSupportedDisplayActions(
      QList<CubeDisplayProperties *> displays) {
    QList<QAction *> actions;
    if (displays.isEmpty()) return actions;
    CubeDisplayProperties *first = displays.first();

    if (allSupport(Color, displays)) {
      QAction *alpha = newAction("Change Transparency", displays);
      connect(alpha, SIGNAL(triggered()), first, SLOT(askAlpha()));
      actions << alpha;
      QAction *color = newAction("Change Color", displays);
      connect(color, SIGNAL(triggered()), first, SLOT(askNewColor()));
      actions << color;
      QAction *random = newAction("Randomize Color", displays);
      connect(random, SIGNAL(triggered()), first, SLOT(showRandomColor()));
      actions << random;
    }

    struct Toggle {
      Property prop;
      char const *whenOn;
      char const *whenOff;
      char const *slot;
    };
    Toggle const toggles[] = {
      {ShowLabel, "Hide Label", "Show Label", SLOT(toggleShowLabel())},
      {ShowFill, "Show Unfilled", "Show Filled", SLOT(toggleShowFill())},
      {ShowDNs, "Hide Cube Data", "Show Cube Data", SLOT(toggleShowDNs())},
      {ShowOutline, "Hide Outline", "Show Outline", SLOT(toggleShowOutline())},
    };
    for (Toggle const &t : toggles) {
      if (!allSupport(t.prop, displays)) continue;
      QAction *action = newAction(first->getValue(t.prop).toBool() ? t.whenOn : t.whenOff,
                                  displays);
      connect(action, SIGNAL(triggered()), first, t.slot);
      actions << action;
    }
    return actions;
  }

  //! "Zoom Fit" for a single display that supports zooming.
  QList<QAction *> CubeDisplayProperties::getSupportedZoomActions(
      QList<CubeDisplayProperties *> displays) {
    QList<QAction *> actions;
    if (displays.size() == 1 && allSupport(Zooming, displays)) {
      QAction *zoom = newAction("Zoom Fit", displays);
      connect(zoom, SIGNAL(triggered()), displays.first(), SIGNAL(zoomFit()));
      actions << zoom;
    }
    return actions;
  }

  //! The four stacking-order actions; each makes every display emit its request.
  QList<QAction *> CubeDisplayProperties::getSupportedZOrderActions(
      QList<CubeDisplayProperties *> displays) {
    QList<QAction *> actions;
    if (!allSupport(ZOrdering, displays)) return actions;

    QList<QPointer<CubeDisplayProperties>> targets;
    for (CubeDisplayProperties *display : displays) targets << display;

    struct Order {
      char const *text;
      void (CubeDisplayProperties::*request)();
    };
    Order const orders[] = {
      {"Bring to Front", &CubeDisplayProperties::moveToTop},
      {"Bring Forward", &CubeDisplayProperties::moveUpOne},
      {"Send to Back", &CubeDisplayProperties::moveToBottom},
      {"Send Backward", &CubeDisplayProperties::moveDownOne},
    };
    for (Order const &order : orders) {
      QAction *action = newAction(order.text, displays);
      auto request = order.request;
      connect(action, &QAction::triggered, displays.first(), [targets, request] {
        for (QPointer<CubeDisplayProperties> const &target : targets) {
          if (target) emit (target.data()->*request)();
        }
      });
      actions << action;
    }
    return actions;
  }

  void CubeDisplayProperties::setColor(QColor newColor) {
    setValue(Color, newColor);
  }

  void CubeDisplayProperties::setShowDNs(bool newValue) {
    setValue(ShowDNs, newValue);
  }

  void CubeDisplayProperties::setShowFill(bool newValue) {
    setValue(ShowFill, newValue);
  }

  void CubeDisplayProperties::setShowLabel(bool newValue) {
    setValue(ShowLabel, newValue);
  }

  void CubeDisplayProperties::setShowOutline(bool newValue) {
    setValue(ShowOutline, newValue);
  }

  void CubeDisplayProperties::setSelected(bool newValue) {
    setValue(Selected, newValue);
  }

  //! A new alpha, asked once, for every display of the sending action.
  void CubeDisplayProperties::askAlpha() {
    QList<CubeDisplayProperties *> displays = senderToData(sender());
    if (displays.isEmpty()) return;
    bool ok = false;
    int alpha = QInputDialog::getInt(nullptr, "Transparency Value",
                                     "Set the cube's transparency\n"
                                     "Values are 0 (invisible) to 255 (solid)",
                                     getValue(Color).value<QColor>().alpha(), 0, 255, 1, &ok);
    if (!ok) return;
    for (CubeDisplayProperties *display : displays) {
      QColor color = display->getValue(Color).value<QColor>();
      color.setAlpha(alpha);
      display->setColor(color);
    }
  }

  //! A new colour, chosen once, for every display of the sending action.
  void CubeDisplayProperties::askNewColor() {
    QList<CubeDisplayProperties *> displays = senderToData(sender());
    if (displays.isEmpty()) return;
    QColor color = QColorDialog::getColor(getValue(Color).value<QColor>(), nullptr,
                                          "Cube Display Color",
                                          QColorDialog::ShowAlphaChannel);
    if (!color.isValid()) return;
    for (CubeDisplayProperties *display : displays) display->setColor(color);
  }

  //! Its own random colour for every display of the sending action.
  void CubeDisplayProperties::showRandomColor() {
    for (CubeDisplayProperties *display : senderToData(sender())) {
      display->setColor(randomColor());
    }
  }

  /**
   * Sets the negation of this display's value on every display of the
   * sending action, so a mixed selection becomes uniform.
   */
  void CubeDisplayProperties::toggle(Property prop) {
    QList<CubeDisplayProperties *> displays = senderToData(sender());
    if (displays.isEmpty()) return;
    bool value = !getValue(prop).toBool();
    for (CubeDisplayProperties *display : displays) display->setValue(prop, value);
  }

  void CubeDisplayProperties::toggleShowDNs() {
    toggle(ShowDNs);
  }

  void CubeDisplayProperties::toggleShowFill() {
    toggle(ShowFill);
  }

  void CubeDisplayProperties::toggleShowLabel() {
    toggle(ShowLabel);
  }

  void CubeDisplayProperties::toggleShowOutline() {
    toggle(ShowOutline);
  }
}
