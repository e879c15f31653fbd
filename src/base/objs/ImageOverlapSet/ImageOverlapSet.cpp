#include "ImageOverlapSet.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include <QMutexLocker>

#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/util/GEOSException.h>
#include <geos/util/IllegalArgumentException.h>

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "ImageOverlap.h"
#include "ImagePolygon.h"
#include "PolygonTools.h"
#include "Progress.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"

using geos::geom::Geometry;
using geos::geom::MultiPolygon;

namespace Orva {

  namespace {
    //! True when the two multipolygons cover the same area, whatever the
    //! orientation and starting points of their rings.
    bool sameArea(const MultiPolygon *a, const MultiPolygon *b) {
      std::unique_ptr<Geometry> na = a->clone();
      std::unique_ptr<Geometry> nb = b->clone();
      na->normalize();
      nb->normalize();
      return PolygonTools::Equal(dynamic_cast<MultiPolygon *>(na.get()),
                                 dynamic_cast<MultiPolygon *>(nb.get()));
    }

    bool emptyOrTiny(const Geometry *g) {
      return g->isEmpty() || g->getArea() < 1.0e-14;
    }
  }

  //! An empty, idle set; continueOnError collects failures instead of ending.
  ImageOverlapSet::ImageOverlapSet(bool continueOnError)
      : p_collectErrors(continueOnError), p_threaded(false), p_nextToWrite(0),
        p_lastFinal(-1), p_searchList(nullptr), p_threadFailed(false),
        p_threadErrorType(0) {
  }

  //! Waits for the set's thread, then destroys the present overlaps.
  ImageOverlapSet::~ImageOverlapSet() {
    wait();
    for (ImageOverlap *overlap : p_overlaps) delete overlap;
  }

  void ImageOverlapSet::FindImageOverlaps(SerialNumberList &boundaries) {
    readFootprints(boundaries);
    DespikeLonLatOverlaps();
    if (p_threaded) start();
    else FindAllOverlaps(&boundaries);
  }

  //! Reads and despikes the footprint of every cube of the list.
  void ImageOverlapSet::readFootprints(SerialNumberList &boundaries) {
    for (int k = 0; k < boundaries.Size(); k++) {
      // Only a cube that cannot be opened is recorded (and skipped when errors
      // are collected); a cube without its footprint blob ends the reading.
      ImagePolygon footprint;
      Cube cube;
      try {
        cube.open(boundaries.Filename(k), "r");
      }
      catch (iException &e) {
        std::string msg = "Unable to open cube for serial number [" +
                          boundaries.SerialNumber(k) + "] filename [" +
                          boundaries.Filename(k) + "]";
        HandleError(e, &boundaries, msg);
        continue;
      }
      cube.read(footprint);
      cube.close();

      std::unique_ptr<MultiPolygon> polygon(PolygonTools::MakeMultiPolygon(footprint.Polygons()));
      if (!polygon->isValid()) {
        std::string msg = "The image [" + boundaries.Filename(boundaries.SerialNumber(k)) +
                          "] has an invalid footprint";
        throw iException::Message(iException::ProgrammerError, msg, "ImageOverlapSet",
                                  __LINE__);
      }
      std::unique_ptr<MultiPolygon> despiked;
      try {
        despiked.reset(PolygonTools::Despike(polygon.get()));
      }
      catch (iException &) {
        iException::Clear();
      }
      CreateNewOverlap(boundaries.SerialNumber(k), despiked ? despiked.get() : polygon.get());
    }
  }

  /**
   * Searches the listed cubes on the set's own thread and writes finished
   * overlaps to outputFile while the search goes on. The set is empty
   * afterwards: the overlaps are in the file only.
   */
  void ImageOverlapSet::FindImageOverlaps(SerialNumberList &boundaries, std::string outputFile) {
    if (!p_overlaps.isEmpty()) {
      throw iException::Message(iException::ProgrammerError,
                                "FindImageOverlaps(SerialNumberList&,std::string) may not be "
                                "called on an ImageOverlapSet which already contains overlaps.",
                                "ImageOverlapSet", __LINE__);
    }
    p_nextToWrite = 0;
    p_lastFinal = -1;
    p_searchList = &boundaries;
    p_threaded = true;
    p_threadFailed = false;
    p_calculationGate.isOpen = true;

    try {
      FindImageOverlaps(boundaries);

      // At least one pass, even when the search has already ended: otherwise
      // a search that found nothing would report "No overlaps were found."
      // only when the writer happened to start before the search ended.
      while (true) {
        WriteImageOverlaps(outputFile);
        QMutexLocker locker(&p_listLock);
        if (p_lastFinal == p_overlaps.size()) break;
      }
      // A pass that ran while the search still held the footprints saw a
      // list; when the search then found nothing and emptied it, one more
      // pass reports that no overlaps were found.
      bool none;
      {
        QMutexLocker locker(&p_listLock);
        none = p_overlaps.isEmpty();
      }
      if (none) WriteImageOverlaps(outputFile);
      bool more;
      {
        QMutexLocker locker(&p_listLock);
        more = p_lastFinal != p_nextToWrite;
      }
      if (more) WriteImageOverlaps(outputFile);
    }
    catch (...) {
      finishThreaded();
      throw;
    }
    finishThreaded();
  }

  //! Waits for the set's thread, empties the set and raises a failure it kept.
  void ImageOverlapSet::finishThreaded() {
    wait();
    for (ImageOverlap *overlap : p_overlaps) delete overlap;
    p_overlaps.clear();
    p_nextToWrite = 0;
    p_lastFinal = -1;
    p_threaded = false;
    p_searchList = nullptr;
    p_calculationGate.isOpen = true;
    if (p_threadFailed) {
      p_threadFailed = false;
      throw iException::Message(static_cast<iException::errType>(p_threadErrorType),
                                p_threadErrorText, "ImageOverlapSet", __LINE__);
    }
  }

  void ImageOverlapSet::FindImageOverlaps(std::vector<std::string> serialNumbers,
                                          std::vector<MultiPolygon *> polygons) {
    if (serialNumbers.size() != polygons.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "Invalid argument sizes. Sizes must match.",
                                "ImageOverlapSet", __LINE__);
    }
    for (size_t k = 0; k < serialNumbers.size(); k++) {
      CreateNewOverlap(serialNumbers[k], polygons[k]);
    }
    DespikeLonLatOverlaps();
    FindAllOverlaps();
  }

  //! The set's thread: the search, whose unrecorded failure is kept for the caller.
  void ImageOverlapSet::run() {
    try {
      FindAllOverlaps(p_searchList);
    }
    catch (iException &e) {
      // The error list belongs to this thread: keep the failure for the caller's.
      p_threadErrorType = e.Type();
      p_threadErrorText = e.what();
      p_threadFailed = true;
      iException::Clear();
      markAllFinal();
    }
    catch (std::exception &e) {
      p_threadErrorType = iException::ProgrammerError;
      p_threadErrorText = e.what();
      p_threadFailed = true;
      markAllFinal();
    }
  }

  //! Marks every entry final and wakes the writer.
  void ImageOverlapSet::markAllFinal() {
    {
      QMutexLocker locker(&p_listLock);
      p_lastFinal = p_overlaps.size();
    }
    if (p_threaded) openGate();
  }

  void ImageOverlapSet::openGate() {
    QMutexLocker locker(&p_calculationGate.lock);
    p_calculationGate.isOpen = true;
    p_calculationGate.opened.wakeAll();
  }

  void ImageOverlapSet::enterGate() {
    QMutexLocker locker(&p_calculationGate.lock);
    while (!p_calculationGate.isOpen) {
      p_calculationGate.opened.wait(&p_calculationGate.lock);
    }
    p_calculationGate.isOpen = false;
  }

  std::vector<ImageOverlap *> ImageOverlapSet::operator[](std::string serialNumber) {
    std::vector<ImageOverlap *> matches;
    for (ImageOverlap *overlap : p_overlaps) {
      if (overlap != nullptr && overlap->HasSerialNumber(serialNumber)) {
        matches.push_back(overlap);
      }
    }
    return matches;
  }

  void ImageOverlapSet::DespikeLonLatOverlaps() {
    for (ImageOverlap *overlap : p_overlaps) {
      if (overlap == nullptr) continue;
      try {
        std::unique_ptr<MultiPolygon> despiked(PolygonTools::Despike(overlap->AreaPolygon()));
        overlap->SetPolygon(despiked.get());
      }
      catch (iException &) {
        iException::Clear();
      }
    }
  }

  void ImageOverlapSet::CreateNewOverlap(std::string serialNumber, MultiPolygon *latLonPolygon) {
    ImageOverlap *overlap = new ImageOverlap(serialNumber, *latLonPolygon);
    QMutexLocker locker(&p_listLock);
    p_overlaps.push_back(overlap);
  }

  void ImageOverlapSet::AddSerialNumbers(ImageOverlap *to, ImageOverlap *from) {
    for (int i = 0; i < from->SerialCount(); i++) {
      std::string serial = from->SerialAt(i);
      to->Add(serial);
    }
  }

  void ImageOverlapSet::removeEntry(int index) {
    ImageOverlap *overlap;
    {
      QMutexLocker locker(&p_listLock);
      overlap = p_overlaps.takeAt(index);
    }
    delete overlap;
  }

  /**
   * Places a computed piece at position, replacing that entry's polygon or
   * inserting a new entry; false when the piece is refused. Takes the
   * geometry.
   */
  bool ImageOverlapSet::SetPolygon(Geometry *poly, int position, ImageOverlap *sncopy,
                                   bool insert) {
    std::unique_ptr<MultiPolygon> mp;
    {
      std::unique_ptr<Geometry> owned(poly);
      mp.reset(PolygonTools::MakeMultiPolygon(owned.get()));
    }
    if (!mp->isValid() || (!mp->isEmpty() && mp->getArea() < 1.0e-10)) {
      mp.reset(globalFactory.createMultiPolygon().release());
    }
    position = std::min(position, static_cast<int>(p_overlaps.size()));
    if (!mp->isEmpty()) {
      try {
        std::unique_ptr<MultiPolygon> despiked(PolygonTools::Despike(mp.get()));
        mp = std::move(despiked);
      }
      catch (iException &) {
        iException::Clear();
      }
    }
    if (!mp->isValid() || (!mp->isEmpty() && mp->getArea() <= 1.0e-14)) return false;

    if (!insert) {
      p_overlaps[position]->SetPolygon(mp.get());
      if (sncopy != nullptr) AddSerialNumbers(p_overlaps[position], sncopy);
      return true;
    }
    if (mp->isEmpty()) return true;
    ImageOverlap *overlap = new ImageOverlap();
    overlap->SetPolygon(mp.get());
    if (sncopy != nullptr) AddSerialNumbers(overlap, sncopy);
    QMutexLocker locker(&p_listLock);
    p_overlaps.insert(position, overlap);
    return true;
  }

  /**
   * Compares every entry with every later one, cutting each pair into the
   * parts seen by one of them and the part seen by both, until every area
   * lies in exactly one entry with all of its serial numbers.
   */
  void ImageOverlapSet::FindAllOverlaps(SerialNumberList *snlist) {
    if (p_overlaps.size() < 2) {
      markAllFinal();
      return;
    }

    try {
      Progress progress;
      progress.SetText("Calculating Image Overlaps");
      progress.SetMaximumSteps(p_overlaps.size() - 1);
      progress.CheckStatus();

      for (int i = 0; i < p_overlaps.size() - 1; i++) {
        {
          QMutexLocker locker(&p_listLock);
          p_lastFinal = i - 1;
        }
        if ((i - 1) % 10 == 0 && (snlist == nullptr || p_overlaps.size() > snlist->Size()) &&
            p_threaded) {
          openGate();
        }

        for (int j = i + 1; j < p_overlaps.size();) {
          enum Next { NextPair, Same, RestartI, SkipInserted };
          Next next = NextPair;
          try {
            const MultiPolygon *a = p_overlaps[i]->AreaPolygon();
            const MultiPolygon *b = p_overlaps[j]->AreaPolygon();

            if (p_overlaps[i]->HasAnySameSerialNumber(*p_overlaps[j])) {
              j++;
              continue;
            }
            if (sameArea(a, b)) {
              AddSerialNumbers(p_overlaps[i], p_overlaps[j]);
              removeEntry(j);
              continue;
            }
            if (b == nullptr || emptyOrTiny(b)) {
              removeEntry(j);
              continue;
            }

            std::unique_ptr<Geometry> o;
            try {
              o.reset(PolygonTools::Intersect(a, b));
            }
            catch (iException &e) {
              double areaA = a->getArea(), areaB = b->getArea();
              double ratio = std::min(areaA, areaB) / std::max(areaA, areaB);
              std::string failed = "Intersection of overlaps failed.";
              if (ratio >= 0.1) {
                HandleError(e, snlist, failed + " Both polygons will be removed to prevent "
                            "the possibility of double counted areas.", j, i);
                removeEntry(j);
                removeEntry(i);
                next = RestartI;
              }
              else if (areaA > areaB) {
                HandleError(e, snlist, failed + " The first polygon will be removed.", j, i);
                removeEntry(j);
                next = Same;
              }
              else {
                HandleError(e, snlist, failed + " The second polygon will be removed.", j, i);
                removeEntry(i);
                next = RestartI;
              }
            }

            if (o) {
              if (emptyOrTiny(o.get())) {
                o.reset();
              }
            }

            std::unique_ptr<MultiPolygon> d;
            if (o) {
              try {
                d.reset(PolygonTools::Despike(o.get()));
              }
              catch (iException &e) {
                if (o->isValid()) {
                  iException::Clear();
                  d.reset(PolygonTools::MakeMultiPolygon(o.get()));
                }
                else {
                  HandleError(e, snlist, "", j, i);
                }
              }
              catch (geos::util::GEOSException &e) {
                HandleError(&e, snlist, "", j, i);
              }
            }

            if (d && !d->isValid()) {
              HandleError(snlist, "Intersection produced invalid overlap area", j, i);
              d.reset();
            }
            if (d && emptyOrTiny(d.get())) d.reset();

            if (d && sameArea(a, d.get())) {
              std::unique_ptr<Geometry> x;
              try {
                x.reset(PolygonTools::Difference(b, a));
              }
              catch (iException &e) {
                HandleError(e, snlist, "Differencing overlap polygons failed. The first "
                            "polygon will be removed.", j, i);
                removeEntry(i);
                next = RestartI;
              }
              if (x) {
                SetPolygon(x.release(), j);
                SetPolygon(d.release(), i, p_overlaps[j]);
              }
            }
            else if (d && sameArea(b, d.get())) {
              std::unique_ptr<Geometry> x;
              try {
                x.reset(PolygonTools::Difference(a, b));
              }
              catch (iException &e) {
                HandleError(e, snlist, "Differencing overlap polygons failed. The second "
                            "polygon will be removed.", j, i);
                removeEntry(j);
                next = Same;
              }
              if (x) {
                SetPolygon(x.release(), i);
                SetPolygon(d.release(), j, p_overlaps[i]);
              }
            }
            else if (d) {
              std::unique_ptr<Geometry> x;
              try {
                x.reset(PolygonTools::Difference(a, d.get()));
              }
              catch (iException &) {
                iException::Clear();
                try {
                  x.reset(PolygonTools::Difference(a, b));
                }
                catch (iException &e) {
                  HandleError(e, snlist, "Differencing overlap polygons failed", j, i);
                }
              }
              if (x) {
                if (!SetPolygon(x.release(), i)) {
                  SetPolygon(globalFactory.createMultiPolygon().release(), i);
                }
                int before = p_overlaps.size();
                SetPolygon(d.release(), j + 1, p_overlaps[i], true);
                if (p_overlaps.size() > before) {
                  progress.AddSteps(1);
                  next = SkipInserted;
                }
              }
            }
          }
          catch (iException &e) {
            HandleError(e, snlist, "Unable to find overlap.", j, i);
          }
          catch (geos::util::IllegalArgumentException &) {
            HandleError(static_cast<const geos::util::GEOSException *>(nullptr), snlist,
                        "Unable to find overlap", j, i);
          }
          catch (geos::util::GEOSException &e) {
            HandleError(&e, snlist, "Unable to find overlap", j, i);
          }
          catch (...) {
            HandleError(snlist, "Unknown Error: Unable to find overlap", j, i);
          }

          if (next == RestartI) {
            j = i + 1;
          }
          else if (next == SkipInserted) {
            j += 2;
          }
          else if (next == NextPair) {
            j++;
          }
        }
        progress.CheckStatus();
      }
    }
    catch (...) {
      markAllFinal();
      throw;
    }

    // A search over cubes whose footprints never overlap leaves nothing to list.
    if (snlist != nullptr) {
      bool anyShared = false;
      for (ImageOverlap *overlap : p_overlaps) {
        if (overlap != nullptr && overlap->SerialCount() >= 2) anyShared = true;
      }
      if (!anyShared) {
        QMutexLocker locker(&p_listLock);
        for (ImageOverlap *overlap : p_overlaps) delete overlap;
        p_overlaps.clear();
      }
    }
    markAllFinal();
  }

  //! One write pass: hands every final entry over to the overlap-list file.
  void ImageOverlapSet::WriteImageOverlaps(const std::string &filename) {
    std::string expanded = Filename(filename).Expanded();
    if (p_threaded) enterGate();

    bool empty;
    {
      QMutexLocker locker(&p_listLock);
      empty = p_overlaps.isEmpty();
    }
    if (empty) {
      if (p_threaded) openGate();
      throw iException::Message(iException::UserError, "No overlaps were found.",
                                "ImageOverlapSet", __LINE__);
    }

    bool failed = false;
    try {
      std::ofstream out;
      std::ios::openmode mode = std::ios::out | std::ios::binary;
      mode |= p_nextToWrite == 0 ? std::ios::trunc : std::ios::app;
      out.open(expanded.c_str(), mode);
      if (!out.is_open()) {
        failed = true;
      }
      else {
        bool wroteAny = out.tellp() > 0;
        for (int k = p_nextToWrite;; k++) {
          QMutexLocker locker(&p_listLock);
          if (k > p_lastFinal) break;
          if (k < p_overlaps.size() && p_overlaps[k] != nullptr) {
            ImageOverlap *overlap = p_overlaps[k];
            if (!overlap->AreaPolygon()->isEmpty()) {
              if (wroteAny) out << "\n";
              overlap->Write(out);
              wroteAny = true;
            }
            delete overlap;
            p_overlaps[k] = nullptr;
            p_nextToWrite++;
          }
          else if (k < p_overlaps.size()) {
            p_nextToWrite = std::max(p_nextToWrite, k + 1);
          }
        }
        out.close();
        if (out.fail()) failed = true;
      }
    }
    catch (...) {
      failed = true;
    }

    if (p_threaded) {
      bool finished;
      {
        QMutexLocker locker(&p_listLock);
        finished = p_lastFinal == p_overlaps.size();
      }
      if (finished) openGate();
    }

    if (failed) {
      iException::Clear();
      throw iException::Message(iException::IoError,
                                "Unable to write the image overlap list to [" + filename + "]",
                                "ImageOverlapSet", __LINE__);
    }
  }

  //! Appends the records of an overlap-list file; they count as final.
  void ImageOverlapSet::ReadImageOverlaps(const std::string &filename) {
    std::string expanded = Filename(filename).Expanded();
    try {
      std::ifstream in(expanded.c_str(), std::ios::in | std::ios::binary);
      while (!in.eof()) {
        ImageOverlap *overlap = new ImageOverlap(in);
        p_overlaps.push_back(overlap);
        p_lastFinal = p_overlaps.size();
      }
    }
    catch (...) {
      iException::Clear();
      throw iException::Message(iException::UserError,
                                "The overlap file [" + filename +
                                "] does not contain a valid list of image overlaps",
                                "ImageOverlapSet", __LINE__);
    }
  }

  //! The group of a recorded failure, with the named entries' keywords.
  PvlGroup ImageOverlapSet::errorGroup(SerialNumberList *snlist, int overlap1, int overlap2,
                                       bool withPolygon) {
    PvlGroup group("ImageOverlapError");
    for (int index : {overlap1, overlap2}) {
      if (index < 0 || index >= p_overlaps.size() || p_overlaps[index] == nullptr) continue;
      ImageOverlap *overlap = p_overlaps[index];
      PvlKeyword serials("PolySerialNumbers");
      PvlKeyword files("Filenames");
      for (int i = 0; i < overlap->SerialCount(); i++) {
        serials += overlap->SerialAt(i);
        if (snlist != nullptr) files += snlist->Filename(overlap->SerialAt(i));
      }
      group.AddKeyword(serials);
      if (files.Size() > 0) group.AddKeyword(files);
      if (withPolygon && overlap->AreaPolygon() != nullptr) {
        group.AddKeyword(PvlKeyword("Polygon", overlap->AreaPolygon()->toString()));
      }
    }
    return group;
  }

  void ImageOverlapSet::HandleError(iException &e, SerialNumberList *snlist, iString msg,
                                    int overlap1, int overlap2) {
    PvlGroup group = errorGroup(snlist, overlap1, overlap2, true);
    group.AddKeyword(PvlKeyword("Error", e.what()));
    if (!msg.empty()) group.AddKeyword(PvlKeyword("Description", msg));
    p_errorGroups.push_back(group);
    if (!p_collectErrors) throw;
    iException::Clear();
  }

  void ImageOverlapSet::HandleError(const geos::util::GEOSException *exc,
                                    SerialNumberList *snlist, iString msg, int overlap1,
                                    int overlap2) {
    PvlGroup group = errorGroup(snlist, overlap1, overlap2, false);
    if (exc != nullptr) group.AddKeyword(PvlKeyword("Error", exc->what()));
    if (!msg.empty()) group.AddKeyword(PvlKeyword("Description", msg));
    p_errorGroups.push_back(group);
    if (!p_collectErrors) {
      std::string text = msg;
      if (text.empty()) text = exc != nullptr ? exc->what() : "Unable to find overlap";
      throw iException::Message(iException::ProgrammerError, text, "ImageOverlapSet",
                                __LINE__);
    }
  }

  void ImageOverlapSet::HandleError(SerialNumberList *snlist, iString msg, int overlap1,
                                    int overlap2) {
    PvlGroup group = errorGroup(snlist, overlap1, overlap2, false);
    group.AddKeyword(PvlKeyword("Description", msg));
    p_errorGroups.push_back(group);
    if (!p_collectErrors) {
      throw iException::Message(iException::ProgrammerError, msg, "ImageOverlapSet",
                                __LINE__);
    }
  }
}
