// The attributes of a cube: those set before it is created (scaling, byte order,
// dimensions, format, pixel type, virtual bands) and those read back, the label's
// groups and blobs, the I/O cache, and the histograms and statistics of its bands.
#include "Cube.h"

#include "Camera.h"
#include "CameraFactory.h"
#include "Projection.h"
#include "ProjectionFactory.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>

#include "Application.h"
#include "Blob.h"
#include "Buffer.h"
#include "CubeBsqHandler.h"
#include "CubeCachingAlgorithm.h"
#include "CubeIoHandler.h"
#include "CubeTileHandler.h"
#include "Filename.h"
#include "Histogram.h"
#include "iException.h"
#include "LineManager.h"
#include "Message.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  //! Sets the pixel base and multiplier of a cube to be created.
  void Cube::setBaseMultiplier(double base, double mult) {
    openCheck();
    m_base = base;
    m_multiplier = mult;
  }


  /**
   * Derives base and multiplier from the value range of a cube to be
   * created: UnsignedByte maps the range onto the stored values 1 to 254,
   * SignedWord onto -32752 to 32767; other types keep base 0, multiplier 1.
   */
  void Cube::setMinMax(double min, double max) {
    openCheck();

    m_base = 0.0;
    m_multiplier = 1.0;

    double x1;
    if (m_pixelType == UnsignedByte) {
      x1 = 253.0;
      m_multiplier = (max - min) / x1;
      m_base = min - m_multiplier;
    }
    else if (m_pixelType == SignedWord) {
      x1 = 65519.0;
      m_multiplier = (max - min) / x1;
      m_base = min + 32752.0 * m_multiplier;
    }
  }


  //! Sets the byte order of a cube to be created.
  void Cube::setByteOrder(ByteOrder byteOrder) {
    openCheck();
    m_byteOrder = byteOrder;
  }


  //! Sets the dimensions of a cube to be created; each must be at least 1.
  void Cube::setDimensions(int ns, int nl, int nb) {
    openCheck();
    if (ns < 1 || nl < 1 || nb < 1) {
      std::string msg = "SetDimensions:  Invalid number of sample, lines or bands";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }
    m_samples = ns;
    m_lines = nl;
    m_bands = nb;
  }


  //! Sets the layout of a cube to be created.
  void Cube::setFormat(Format format) {
    openCheck();
    m_format = format;
  }


  //! Chooses attached or detached labels for a cube to be created.
  void Cube::setLabelsAttached(bool attach) {
    openCheck();
    m_attached = attach;
  }


  //! Sets the label space of a cube to be created.
  void Cube::setLabelSize(int labelBytes) {
    openCheck();
    m_labelBytes = labelBytes;
  }


  //! Sets the pixel type of a cube to be created.
  void Cube::setPixelType(PixelType pixelType) {
    openCheck();
    m_pixelType = pixelType;
  }


  /**
   * Selects the file bands to read, in order, by their 1-based numbers; an
   * empty list clears the selection. Each entry must be an integer.
   */
  void Cube::setVirtualBands(const QList<QString> &vbands) {
    openCheck();

    QList<int> *bands = NULL;
    if (!vbands.isEmpty()) {
      bands = new QList<int>();
      try {
        for (const QString &band : vbands) {
          bands->append(iString(band).ToInteger());
        }
      }
      catch (...) {
        delete bands;
        throw;
      }
    }

    delete m_virtualBandList;
    m_virtualBandList = bands;
  }


  //! The same selection given as a vector of texts.
  void Cube::setVirtualBands(const std::vector<std::string> &vbands) {
    QList<QString> realVBands;
    for (const std::string &band : vbands) realVBands << QString::fromStdString(band);
    setVirtualBands(realVBands);
  }


  //! The number of virtual bands when a selection is set, else the file's bands.
  int Cube::getBandCount() const {
    if (m_virtualBandList) return m_virtualBandList->size();
    return m_bands;
  }


  //! The pixel base.
  double Cube::getBase() const {
    return m_base;
  }


  //! The byte order of the pixels.
  ByteOrder Cube::getByteOrder() const {
    return m_byteOrder;
  }


  /**
   * The cube's camera model, made by CameraFactory from the label held in
   * memory on the first request and kept (also across close and reopen of the
   * same file); none for a cube that is not open and has none. A camera made
   * for one file is never handed out for another file opened on this object.
   */
  Camera *Cube::getCamera() {
    dropGeometryOfOtherFile();
    if (m_camera) return m_camera;
    if (!isOpen()) return NULL;
    m_camera = CameraFactory::Create(*m_label);
    m_geometryFile = m_labelFileName;
    return m_camera;
  }


  //! Frees a camera or projection that was made for another file than the open one.
  void Cube::dropGeometryOfOtherFile() {
    if (!isOpen() || m_labelFileName == m_geometryFile) return;
    delete m_camera;
    m_camera = NULL;
    delete m_projection;
    m_projection = NULL;
    m_geometryFile = m_labelFileName;
  }


  //! The expanded label file name while open, else "".
  iString Cube::getFilename() const {
    if (!isOpen()) return "";
    return m_labelFileName;
  }


  //! The stored layout.
  Cube::Format Cube::getFormat() const {
    return m_format;
  }


  //! The label held in memory, or null when closed.
  Pvl *Cube::getLabel() const {
    return m_label;
  }


  /**
   * With actual, the length of the label formatted as PVL text with one
   * line end (0 without a label); otherwise the label space.
   */
  int Cube::getLabelSize(bool actual) const {
    if (!actual) return m_labelBytes;
    if (!m_label) return 0;
    return (int) labelText().length();
  }


  //! The number of lines.
  int Cube::getLineCount() const {
    return m_lines;
  }


  //! The pixel multiplier.
  double Cube::getMultiplier() const {
    return m_multiplier;
  }


  //! The stored pixel type.
  PixelType Cube::getPixelType() const {
    return m_pixelType;
  }


  /**
   * The file band of a virtual band: the argument itself without a
   * selection, else entry virtualBand (1-based) of the selection.
   */
  int Cube::getPhysicalBand(const int &virtualBand) const {
    int physicalBand = virtualBand;

    if (m_virtualBandList) {
      if (virtualBand < 1 || virtualBand > m_virtualBandList->size()) {
        std::string msg = "Out of array bounds [" + iString(virtualBand) + "]";
        throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
      }
      physicalBand = m_virtualBandList->at(virtualBand - 1);
    }

    return physicalBand;
  }


  /**
   * The cube's map projection, made by ProjectionFactory::CreateFromCube from
   * the label held in memory on the first request and kept like the camera.
   */
  Projection *Cube::getProjection() {
    dropGeometryOfOtherFile();
    if (m_projection) return m_projection;
    if (!isOpen()) return NULL;
    m_projection = ProjectionFactory::CreateFromCube(*m_label);
    m_geometryFile = m_labelFileName;
    return m_projection;
  }


  //! The number of samples.
  int Cube::getSampleCount() const {
    return m_samples;
  }


  //! The file that holds the pixels: the data file, or the label file when attached.
  QFile *Cube::getDataFile() {
    if (m_dataFile) return m_dataFile;
    return m_labelFile;
  }


  //! Hands a caching policy to the open cube's I/O handler, which owns it from then on.
  void Cube::addCachingAlgorithm(CubeCachingAlgorithm *algorithm) {
    if (isOpen() && m_ioHandler) {
      m_ioHandler->addCachingAlgorithm(algorithm);
    }
    else {
      std::string msg = "Cannot add a caching algorithm until the cube is open";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }
  }


  //! Writes out and drops the handler's cached chunks; nothing when closed.
  void Cube::clearIoCache() {
    if (m_ioHandler) {
      QMutexLocker locker(m_mutex);
      m_ioHandler->clearCache();
    }
  }


  /**
   * Removes the label object of the blob of this type and name (both
   * compared exactly); true when one was removed. The blob's bytes stay in
   * the file, no longer referenced. Without a label nothing happens.
   */
  bool Cube::deleteBlob(iString BlobType, iString BlobName) {
    if (!m_label) return false;
    for (int i = 0; i < m_label->Objects(); i++) {
      PvlObject &obj = m_label->Object(i);
      if (obj.Name() == std::string(BlobType)) {
        if (std::string(obj["Name"][0]) == std::string(BlobName)) {
          m_label->DeleteObject(i);
          return true;
        }
      }
    }
    return false;
  }


  //! Removes the group of that name from OrvaCube when present.
  void Cube::deleteGroup(const iString &group) {
    if (!m_label) return;
    PvlObject &orvaCube = m_label->FindObject("OrvaCube");
    if (orvaCube.HasGroup(group)) orvaCube.DeleteGroup(group);
  }


  /**
   * The group of that name in OrvaCube, to read or edit in place. Without a
   * label, or without the group, the PVL lookup error.
   */
  PvlGroup &Cube::getGroup(const iString &group) const {
    if (!m_label) {
      std::string msg = "Unable to find group [" + group + "]: no cube is open";
      throw iException::Message(iException::PvlError, msg, "Cube", __LINE__);
    }
    PvlObject &orvaCube = m_label->FindObject("OrvaCube");
    return orvaCube.FindGroup(group);
  }


  //! True when OrvaCube holds a group of that name; false without a label.
  bool Cube::hasGroup(const iString &group) const {
    if (!m_label) return false;
    const PvlObject &orvaCube = m_label->FindObject("OrvaCube");
    return orvaCube.HasGroup(group);
  }


  //! True when the label holds a table blob of that name (ignoring case).
  bool Cube::hasTable(const iString &name) {
    if (!m_label) return false;
    iString wanted = iString::UpCase(name);
    for (int i = 0; i < m_label->Objects(); i++) {
      PvlObject &obj = m_label->Object(i);
      if (obj.IsNamed("Table")) {
        if (obj.HasKeyword("Name") && obj["Name"].Size() > 0) {
          iString tableName = obj["Name"][0];
          if (iString::UpCase(tableName) == std::string(wanted)) return true;
        }
      }
    }
    return false;
  }


  /**
   * Replaces the group of the same name in OrvaCube (contents replaced,
   * position kept), or appends a copy after the existing groups. Without a
   * label, an error.
   */
  void Cube::putGroup(const PvlGroup &group) {
    if (!m_label) {
      std::string msg = "Unable to put group [" + group.Name() + "]: no cube is open";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }
    PvlObject &orvaCube = m_label->FindObject("OrvaCube");
    if (orvaCube.HasGroup(group.Name())) {
      orvaCube.FindGroup(group.Name()) = group;
    }
    else {
      orvaCube.AddGroup(group);
    }
  }


  //! The histogram of a band (0: all bands) over the whole valid range.
  Histogram *Cube::getHistogram(const int &band, iString message) {
    return getHistogram(band, Orva::ValidMinimum, Orva::ValidMaximum, message);
  }


  /**
   * A new histogram, owned by the caller, of a band (0: all bands), counting
   * the valid pixels within [validMin, validMax]. The bins follow the pixel
   * type (a Real cube is read once more for its minimum and maximum), except
   * that a validMin other than ValidMinimum starts the binning range and a
   * validMax other than ValidMaximum ends it. Progress is reported under
   * message, one step per line read.
   */
  Histogram *Cube::getHistogram(const int &band, const double &validMin,
                                const double &validMax, iString message) {
    if (band < 0 || band > getBandCount()) {
      std::string msg = "Invalid band in [CubeInfo::Histogram]";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }
    if (!isOpen()) {
      std::string msg = "Try opening a file before you read it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    Progress progress;
    std::unique_ptr<Histogram> hist(new Histogram(*this, band, &progress, 1.0, 1.0,
                                                  Orva::Null, Orva::Null, 0, false));
    hist->SetValidRange(validMin, validMax);

    double binMin = validMin;
    double binMax = validMax;
    if (binMin == Orva::ValidMinimum) binMin = hist->BinRangeStart();
    if (binMax == Orva::ValidMaximum) binMax = hist->BinRangeEnd();
    hist->SetBinRange(binMin, binMax);

    readBandLines(band, progress, message, [&hist](LineManager &line) {
      hist->AddData(line.DoubleBuffer(), line.size());
    });
    return hist.release();
  }


  //! The statistics of a band (0: all bands) over the whole valid range.
  Statistics *Cube::getStatistics(const int &band, iString message) {
    return getStatistics(band, Orva::ValidMinimum, Orva::ValidMaximum, message);
  }


  /**
   * New statistics, owned by the caller, of the pixels of a band (0: all
   * bands) that are valid and within [validMin, validMax]. Progress is
   * reported under message, one step per line read.
   */
  Statistics *Cube::getStatistics(const int &band, const double &validMin,
                                  const double &validMax, iString message) {
    if (band < 0 || band > getBandCount()) {
      std::string msg = "Invalid band in [CubeInfo::Statistics]";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }
    if (!isOpen()) {
      std::string msg = "Try opening a file before you read it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    std::unique_ptr<Statistics> stats(new Statistics());
    stats->SetValidRange(validMin, validMax);

    Progress progress;
    readBandLines(band, progress, message, [&stats](LineManager &line) {
      stats->AddData(line.DoubleBuffer(), line.size());
    });
    return stats.release();
  }


  /**
   * Reads every line of a band (0: all bands, one after another), handing
   * each to take, with progress reported under message, one step a line.
   */
  void Cube::readBandLines(int band, Progress &progress, iString const &message,
                           std::function<void(LineManager &)> const &take) {
    const int bandStart = (band == 0) ? 1 : band;
    const int bandStop = (band == 0) ? getBandCount() : band;
    LineManager line(*this);

    progress.SetText(message);
    progress.SetMaximumSteps(getLineCount() * (bandStop - bandStart + 1));
    progress.CheckStatus();

    for (int useBand = bandStart; useBand <= bandStop; useBand++) {
      for (int i = 1; i <= getLineCount(); i++) {
        line.SetLine(i, useBand);
        read(line);
        take(line);
        progress.CheckStatus();
      }
    }
  }
}
