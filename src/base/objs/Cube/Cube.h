#ifndef Cube_h
#define Cube_h

#include <functional>
#include <string>
#include <vector>

#include <QList>
#include <QString>

#include "ByteOrder.h"
#include "iString.h"
#include "PixelType.h"

class QFile;
class QMutex;

namespace Orva {
  class Blob;
  class Buffer;
  class Camera;
  class CubeCachingAlgorithm;
  class CubeIoHandler;
  class Histogram;
  class LineManager;
  class Progress;
  class Projection;
  class Pvl;
  class PvlGroup;
  class Statistics;

  /**
   * A cube file: a three-dimensional image with its PVL label and blobs.
   *
   * The object creates, opens, reads, writes and closes cube files, attached
   * (label, pixels and blobs in one file) or detached (a ".lbl" label file,
   * a data file named by Core/^Core, and one file per blob), in the
   * band-sequential or the tiled layout. The label lives in memory from
   * open or create to close; changes reach the file when the label is
   * written, at creation and when a cube open for writing is closed.
   *
   * Pixels move as Buffers through the layout's CubeIoHandler under the
   * cube's mutex, so several threads may read and write one open cube.
   * Everything else must not run while another thread uses the same cube.
   *
   * Virtual bands select and order the file's bands for reading; a cube
   * with virtual bands cannot be opened for writing, since the label held in
   * memory describes the selected bands and not the file.
   */
  class Cube {
    public:
      //! Stored layout of the pixels.
      enum Format {
        Bsq = 0,  //!< Band-sequential, label value "BandSequential".
        Tile = 1  //!< Tiled, label value "Tile".
      };

      Cube();
      virtual ~Cube();

      bool isOpen() const;
      bool isProjected() const;
      bool isReadOnly() const;
      bool isReadWrite() const;
      bool labelsAttached() const;

      void close(bool remove = false);
      void create(const iString &cfile);
      void open(const iString &cfile, iString access = "r");
      void reopen(iString access = "r");

      void read(Blob &blob) const;
      void read(Buffer &rbuf);
      void write(Blob &blob);
      void write(Buffer &wbuf);

      void setBaseMultiplier(double base, double mult);
      void setMinMax(double min, double max);
      void setByteOrder(ByteOrder byteOrder);
      void setDimensions(int ns, int nl, int nb);
      void setFormat(Format format);
      void setLabelsAttached(bool attached);
      void setLabelSize(int labelBytes);
      void setPixelType(PixelType pixelType);
      void setVirtualBands(const QList<QString> &vbands);
      void setVirtualBands(const std::vector<std::string> &vbands);

      int getBandCount() const;
      double getBase() const;
      ByteOrder getByteOrder() const;
      Camera *getCamera();
      iString getFilename() const;
      Format getFormat() const;
      Pvl *getLabel() const;
      int getLabelSize(bool actual = false) const;
      int getLineCount() const;
      double getMultiplier() const;
      PixelType getPixelType() const;
      int getPhysicalBand(const int &virtualBand) const;
      Projection *getProjection();
      int getSampleCount() const;
      QFile *getDataFile();

      void addCachingAlgorithm(CubeCachingAlgorithm *algorithm);
      void clearIoCache();
      bool deleteBlob(iString BlobType, iString BlobName);
      void deleteGroup(const iString &group);
      PvlGroup &getGroup(const iString &group) const;
      bool hasGroup(const iString &group) const;
      bool hasTable(const iString &name);
      void putGroup(const PvlGroup &group);

      Histogram *getHistogram(const int &band, iString message);
      Histogram *getHistogram(const int &band, const double &validMin,
                              const double &validMax, iString message);
      Statistics *getStatistics(const int &band, iString message);
      Statistics *getStatistics(const int &band, const double &validMin,
                                const double &validMax, iString message);

    private:
      Cube(const Cube &other);
      Cube &operator=(const Cube &other);

      void initialize();
      void openCheck();
      void release(bool removeFiles);
      void writeLabels();
      std::string labelSpace();
      void convertOldFormat(const iString &cfile);
      iString resolveDataFile(const iString &pointer, const iString &labelFile) const;
      void applyVirtualBands();
      void dropGeometryOfOtherFile();
      std::string labelText() const;
      void readBandLines(int band, Progress &progress, iString const &message,
                         std::function<void(LineManager &)> const &take);

      QFile *m_labelFile;            //!< Owned; the file holding the label, or null.
      QFile *m_dataFile;             //!< Owned; the detached data file, or null.
      CubeIoHandler *m_ioHandler;    //!< Owned; present exactly while the cube is open.
      ByteOrder m_byteOrder;         //!< Byte order of the pixels.
      Format m_format;               //!< Stored layout.
      PixelType m_pixelType;         //!< Stored pixel type.
      QMutex *m_mutex;               //!< Owned; serializes buffer reads and writes.
      iString m_labelFileName;       //!< Expanded label file; the older file when converted.
      iString m_dataFileName;        //!< Expanded data file; the label file when attached.
      iString m_tempCube;            //!< Expanded temporary cube of a converted older file.
      iString m_formatTemplateFile;  //!< Format template of the label.
      //! The label space of a new attached cube as created, until its label is first written.
      std::string m_createdLabelSpace;
      bool m_attached;               //!< Labels attached.
      Pvl *m_label;                  //!< Owned; the label held in memory, or null.
      int m_labelBytes;              //!< Label space in bytes.
      int m_samples;                 //!< Samples.
      int m_lines;                   //!< Lines.
      int m_bands;                   //!< Bands stored in the file.
      double m_base;                 //!< Pixel base.
      double m_multiplier;           //!< Pixel multiplier.
      QList<int> *m_virtualBandList; //!< Owned; 1-based file bands in caller order, or null.
      Camera *m_camera;              //!< Owned; made on request for the file m_geometryFile.
      Projection *m_projection;      //!< Owned; made on request for the file m_geometryFile.
      iString m_geometryFile;        //!< The label file the camera or projection was made for.
  };
}

#endif
