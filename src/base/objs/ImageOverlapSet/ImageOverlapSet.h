#ifndef ImageOverlapSet_h
#define ImageOverlapSet_h

#include <exception>
#include <string>
#include <vector>

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include "iString.h"
#include "PvlGroup.h"

namespace geos {
  namespace geom {
    class Geometry;
    class MultiPolygon;
  }
  namespace util {
    class GEOSException;
  }
}

namespace Orva {
  class iException;
  class ImageOverlap;
  class Progress;
  class SerialNumberList;

  /**
   * Cuts the ground covered by many footprints into disjoint overlaps, each
   * labelled with the serial numbers of every cube that covers it. Failed
   * polygon operations are recorded as "ImageOverlapError" groups and, as
   * the constructor's flag says, either end the operation or are collected.
   * The result stays in the set or, in the threaded form, is written to an
   * overlap-list file while the search runs on the set's own thread.
   */
  class ImageOverlapSet : private QThread {
    public:
      explicit ImageOverlapSet(bool continueOnError = false);
      ~ImageOverlapSet() override;

      ImageOverlapSet(ImageOverlapSet const &) = delete;
      ImageOverlapSet &operator=(ImageOverlapSet const &) = delete;

      void FindImageOverlaps(SerialNumberList &boundaries);
      void FindImageOverlaps(SerialNumberList &boundaries, std::string outputFile);
      void FindImageOverlaps(std::vector<std::string> serialNumbers,
                             std::vector<geos::geom::MultiPolygon *> polygons);

      void ReadImageOverlaps(const std::string &filename);
      void WriteImageOverlaps(const std::string &filename);

      //! The number of entries, written (empty) ones included.
      int OverlapCount() { return p_overlaps.size(); }
      //! The overlap at index; null once it has been written.
      const ImageOverlap *OverlapAt(int index) { return p_overlaps.at(index); }
      std::vector<ImageOverlap *> operator[](std::string serialNumber);
      //! The recorded error groups, oldest first.
      std::vector<PvlGroup> ErrorGroups() const { return p_errorGroups; }

    protected:
      void run() override;

    private:
      friend class ImageOverlapSetTester;

    private:
      class SearchIndex;
      enum class NextPair { Next, Again, Restart, SkipInserted };

      void FindAllOverlaps(SerialNumberList *snlist = nullptr);
      NextPair CompareEntries(int i, int j, SerialNumberList *snlist, Progress &progress);
      void DespikeLonLatOverlaps();
      void CreateNewOverlap(std::string serialNumber, geos::geom::MultiPolygon *latLonPolygon);
      void AddSerialNumbers(ImageOverlap *to, ImageOverlap *from);
      bool SetPolygon(geos::geom::Geometry *poly, int position,
                      ImageOverlap *sncopy = nullptr, bool insert = false,
                      SerialNumberList *snlist = nullptr, bool knownValid = false);

      void HandleError(iException &e, SerialNumberList *snlist, iString msg = "",
                       int overlap1 = -1, int overlap2 = -1);
      void HandleError(const geos::util::GEOSException *exc, SerialNumberList *snlist,
                       iString msg = "", int overlap1 = -1, int overlap2 = -1);
      void HandleError(SerialNumberList *snlist, iString msg, int overlap1 = -1,
                       int overlap2 = -1);
      PvlGroup errorGroup(SerialNumberList *snlist, int overlap1, int overlap2,
                          bool withPolygon);

      void readFootprints(SerialNumberList &boundaries);
      void removeEntry(int index);
      void markAllFinal();
      void openGate();
      void enterGate();
      void finishThreaded();
      void checkWritable();
      bool startListFile(std::string const &name);
      void dropListFile();

      std::vector<PvlGroup> p_errorGroups;
      QList<ImageOverlap *> p_overlaps;
      bool p_collectErrors;
      bool p_threaded;
      int p_nextToWrite;
      int p_lastFinal;

      //! The file the write passes go to: beside the target, or the target itself
      //! where no file can be made beside it; empty between lists.
      std::string p_listFile;
      std::string p_listName;      //!< the expanded name the list is written to
      std::string p_listTarget;    //!< the file it names (a link followed)
      bool p_listInPlace;          //!< true when p_listFile is the target itself
      long long p_listBytes;       //!< the bytes of the whole records in p_listFile
      //! True when handed-over entries never reached the target: later passes refuse.
      bool p_listLost;
      SerialNumberList *p_searchList;

      //! A binary signal that starts open: write passes wait at it for the search.
      struct CalculationGate {
        QMutex lock;             //!< guards isOpen
        QWaitCondition opened;   //!< woken when the gate opens
        bool isOpen = true;      //!< the gate's state
      };
      CalculationGate p_calculationGate;
      QMutex p_listLock;

      //! The envelopes of the entries a running search has not finished; null outside one.
      SearchIndex *p_searchIndex;
      //! False to compare every pair of entries, whatever their envelopes.
      bool p_indexPairs;

      //! A failure on the set's thread, raised on the caller's thread.
      bool p_threadFailed;
      int p_threadErrorType;
      std::string p_threadErrorText;
  };
}

#endif
