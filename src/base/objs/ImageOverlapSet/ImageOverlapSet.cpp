#include "ImageOverlapSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <unordered_map>
#include <utility>

#include <QMutexLocker>

#include <geos/algorithm/locate/SimplePointInAreaLocator.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Location.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/index/strtree/TemplateSTRtree.h>
#include <geos/util/GEOSException.h>
#include <geos/util/IllegalArgumentException.h>

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "ImageOverlap.h"
#include "ImagePolygon.h"
#include "PolygonCoordinates.h"
#include "PolygonTools.h"
#include "PolygonToolsKnownValidity.h"
#include "Progress.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"

using geos::geom::Envelope;
using geos::geom::Geometry;
using geos::geom::MultiPolygon;

namespace Orva {

  namespace {
    //! True when the two multipolygons cover the same area, whatever the
    //! orientation and starting points of their rings.
    bool sameArea(const MultiPolygon *a, const MultiPolygon *b) {
      // Equal pairs every polygon and ring of one with one of as many points
      // of the other, so differing counts can never compare equal.
      if (a->getNumGeometries() != b->getNumGeometries() ||
          a->getNumPoints() != b->getNumPoints()) {
        return false;
      }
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

    /**
     * The polygon despiked, when despiking keeps its area. Despiking drops
     * every vertex where the boundary turns back sharply, the sharp corners
     * of real areas too (the thin wedges where two footprints cross at a
     * small angle), and ground dropped there would belong to no overlap or
     * to one that misses a footprint. So the despiked polygon is taken only
     * when the area it changes fits in a band of the overlay's snapping
     * distance (1e-10) along the boundary, as for the straight-run vertices
     * and the spikes of no width it is meant to remove; otherwise a valid
     * polygon is kept as it is. Raises what Despike raises. knownValid says
     * that the polygon is known to be valid.
     */
    std::unique_ptr<MultiPolygon> despikedKeepingArea(const MultiPolygon *polygon,
                                                      bool knownValid = false) {
      std::unique_ptr<MultiPolygon> despiked(PolygonToolsDetail::Despike(polygon, knownValid));
      // Despiking only drops vertices: with as many left, nothing changed.
      if (despiked->getNumPoints() == polygon->getNumPoints()) return despiked;
      double allowed = 1.0e-10 * polygon->getLength();
      if (std::fabs(despiked->getArea() - polygon->getArea()) <= allowed ||
          (!knownValid && !polygon->isValid())) {
        return despiked;
      }
      return std::unique_ptr<MultiPolygon>(PolygonTools::CopyMultiPolygon(polygon));
    }

    //! despikedKeepingArea, or null when despiking fails (the failure is cleared).
    std::unique_ptr<MultiPolygon> despikedOrNull(const MultiPolygon *polygon,
                                                 bool knownValid = false) {
      try {
        return despikedKeepingArea(polygon, knownValid);
      }
      catch (iException &) {
        iException::Clear();
      }
      catch (geos::util::GEOSException const &) {
      }
      return nullptr;
    }
  }

  /**
   * The envelopes of the entries a search has not finished, so that the
   * search compares an entry only with the later entries whose envelopes
   * come near its own.
   *
   * Two valid polygons whose envelopes lie apart by more than the margin,
   * far more than the overlay's snapping and precision retries can move a
   * vertex, have no common area and are not equal: the search would only go
   * on to the next pair, so such a pair is left out. An entry whose polygon
   * is empty, of no area or invalid has pairs that merge or remove entries
   * wherever it lies, so it is compared with every entry, and an invalid
   * entry compares every later entry with itself.
   *
   * The entries present when the search starts are the regions of a fixed
   * R-tree. A piece the search places lies inside the entries it was cut
   * from, so it stays in the region of the entry it replaces or follows;
   * one that does not fit (a region may only hold what its envelope
   * contains) goes to a short list that every query looks through. Each
   * entry carries a key that grows with its position in the list, so the
   * entries a query finds are visited in list order.
   */
  class ImageOverlapSet::SearchIndex {
    public:
      explicit SearchIndex(const QList<ImageOverlap *> &list) : m_list(list) {
        double largest = 0.0;
        for (const ImageOverlap *entry : list) {
          const MultiPolygon *polygon = entry == nullptr ? nullptr : entry->AreaPolygon();
          if (polygon == nullptr || polygon->isEmpty()) continue;
          const Envelope *e = polygon->getEnvelopeInternal();
          largest = std::max({largest, std::fabs(e->getMinX()), std::fabs(e->getMaxX()),
                              std::fabs(e->getMinY()), std::fabs(e->getMaxY())});
        }
        m_margin = 1.0e-9 * (1.0 + largest);

        for (int k = 0; k < list.size(); k++) {
          if (list[k] == nullptr) continue;
          Info info = describe(list[k], false);
          info.key = k;
          if (!info.always) {
            info.region = static_cast<int>(m_regions.size());
            m_regions.push_back(info.reach);
            m_members.push_back({list[k]});
            m_tree.insert(info.reach, info.region);
          }
          else {
            m_loose.push_back(list[k]);
          }
          m_info[list[k]] = info;
        }
      }

      /**
       * The entry at position is final, as is every one before it: the
       * search, and the index, no longer look at those slots.
       */
      void finished(int position) {
        forget(m_list[position]);
        m_firstLive = position + 1;
      }

      //! The entry leaves the search: it was removed or is final.
      void forget(const ImageOverlap *entry) {
        auto found = m_info.find(entry);
        if (found == m_info.end()) return;
        std::vector<const ImageOverlap *> &holder =
            found->second.region < 0 ? m_loose : m_members[found->second.region];
        holder.erase(std::find(holder.begin(), holder.end(), entry));
        m_info.erase(found);
      }

      //! The entry took a new polygon, one that the placement found valid.
      void replaced(const ImageOverlap *entry) {
        auto found = m_info.find(entry);
        if (found == m_info.end()) return;
        double key = found->second.key;
        int region = found->second.region;
        forget(entry);
        place(entry, key, region);
      }

      //! The entry at position was inserted with a polygon found valid.
      void inserted(int position) {
        double before = keyOf(m_list[position - 1]);
        double key = before + 1.0;
        if (position + 1 < m_list.size()) {
          key = before + (keyOf(m_list[position + 1]) - before) / 2.0;
          if (!(key > before && key < keyOf(m_list[position + 1]))) {
            renumber();
            before = keyOf(m_list[position - 1]);
            key = before + 0.5;
          }
        }
        place(m_list[position], key, m_info.at(m_list[position - 1]).region);
      }

      //! True when the entry is compared with every later entry.
      bool comparesWithAll(const ImageOverlap *entry) const {
        auto found = m_info.find(entry);
        return found == m_info.end() || found->second.invalid;
      }

      /**
       * The entries from key on that entry is to be compared with, in list
       * order, and in searched the envelope they were sought for.
       */
      std::vector<const ImageOverlap *> laterNeighbours(const ImageOverlap *entry, double fromKey,
                                                       Envelope &searched) {
        const Info &self = m_info.at(entry);
        searched = self.reach;
        std::vector<std::pair<double, const ImageOverlap *>> found;
        auto consider = [&](const ImageOverlap *other) {
          const Info &info = m_info.at(other);
          if (other == entry || info.key < fromKey) return;
          if (info.always || info.reach.intersects(self.reach)) found.push_back({info.key, other});
        };
        if (!self.reach.isNull()) {
          // A member may reach beyond its region by the margin.
          Envelope widened(self.reach);
          widened.expandBy(m_margin);
          m_tree.query(widened, [&](int region) {
            for (const ImageOverlap *member : m_members[region]) consider(member);
          });
        }
        for (const ImageOverlap *other : m_loose) consider(other);
        std::sort(found.begin(), found.end());
        std::vector<const ImageOverlap *> result;
        for (auto const &item : found) result.push_back(item.second);
        return result;
      }

      //! True when the entry now reaches outside searched or compares with all.
      bool outgrew(const ImageOverlap *entry, const Envelope &searched) const {
        auto found = m_info.find(entry);
        return found == m_info.end() || found->second.invalid ||
               !searched.contains(found->second.reach);
      }

      /**
       * True when the polygons of the two entries, both valid and of some
       * area, lie apart by more than the margin, so that the pair would
       * only go on to the next one: their intersection, with the snapping
       * of the overlay moving nothing, has no area. That is so when one of
       * them keeps out of the zone where the two envelopes, widened by the
       * margin, meet: no edge of it comes into the zone, and the zone lies
       * outside it. Any point of one within the margin of the other would
       * lie in that zone.
       */
      bool apart(const ImageOverlap *first, const ImageOverlap *second) const {
        auto a = m_info.find(first), b = m_info.find(second);
        if (a == m_info.end() || b == m_info.end()) return false;
        for (const Info *info : {&a->second, &b->second}) {
          if (info->invalid || info->always) return false;
        }
        Envelope zone;
        if (!a->second.reach.intersection(b->second.reach, zone)) return true;
        return keepsOut(first->AreaPolygon(), zone) || keepsOut(second->AreaPolygon(), zone);
      }

      //! Whether the entry's polygon is empty or of next to no area.
      bool tiny(const ImageOverlap *entry) const {
        auto found = m_info.find(entry);
        return found != m_info.end() ? found->second.tiny : emptyOrTiny(entry->AreaPolygon());
      }

      //! True when the entry's polygon is known to be valid.
      bool knownValid(const ImageOverlap *entry) const {
        auto found = m_info.find(entry);
        return found != m_info.end() && !found->second.invalid;
      }

      double keyOf(const ImageOverlap *entry) const { return m_info.at(entry).key; }
      bool holds(const ImageOverlap *entry) const { return m_info.count(entry) > 0; }

    private:
      //! True when no edge of the polygon comes near the zone and the zone lies outside it.
      static bool keepsOut(const MultiPolygon *polygon, const Envelope &zone) {
        auto ringKeepsOut = [&zone](const geos::geom::LinearRing *ring) {
          if (!ring->getEnvelopeInternal()->intersects(zone)) return true;
          const geos::geom::CoordinateSequence *points = ring->getCoordinatesRO();
          for (std::size_t k = 1; k < points->size(); k++) {
            geos::geom::Coordinate const &p = points->getAt(k - 1), &q = points->getAt(k);
            if (std::min(p.x, q.x) <= zone.getMaxX() && std::max(p.x, q.x) >= zone.getMinX() &&
                std::min(p.y, q.y) <= zone.getMaxY() && std::max(p.y, q.y) >= zone.getMinY()) {
              return false;
            }
          }
          return true;
        };
        for (std::size_t k = 0; k < polygon->getNumGeometries(); k++) {
          const geos::geom::Polygon *part = polygon->getGeometryN(k);
          if (!ringKeepsOut(part->getExteriorRing())) return false;
          for (std::size_t h = 0; h < part->getNumInteriorRing(); h++) {
            if (!ringKeepsOut(part->getInteriorRingN(h))) return false;
          }
        }
        geos::geom::Coordinate centre;
        zone.centre(centre);
        return geos::algorithm::locate::SimplePointInAreaLocator::locate(centre, polygon) ==
               geos::geom::Location::EXTERIOR;
      }

      struct Info {
        double key = 0.0;        //!< grows with the position in the list
        int region = -1;         //!< the region holding the entry; -1 for the loose list
        bool always = false;     //!< compared with every entry whatever its envelope
        bool invalid = false;    //!< compared with every later entry
        bool tiny = false;       //!< empty or of next to no area
        Envelope raw;            //!< the polygon's envelope (null when empty)
        Envelope reach;          //!< the envelope widened by the margin
      };

      Info describe(const ImageOverlap *entry, bool knownValid) const {
        Info info;
        const MultiPolygon *polygon = entry == nullptr ? nullptr : entry->AreaPolygon();
        if (polygon == nullptr) {
          info.always = info.invalid = true;
          return info;
        }
        info.invalid = !knownValid && !polygon->isValid();
        info.tiny = emptyOrTiny(polygon);
        info.always = info.invalid || info.tiny;
        if (!polygon->isEmpty()) {
          info.raw = *polygon->getEnvelopeInternal();
          info.reach = info.raw;
          info.reach.expandBy(m_margin);
        }
        return info;
      }

      void place(const ImageOverlap *entry, double key, int region) {
        Info info = describe(entry, true);
        info.key = key;
        if (info.always || region < 0 || !m_regions[region].contains(info.raw)) region = -1;
        info.region = region;
        (region < 0 ? m_loose : m_members[region]).push_back(entry);
        m_info[entry] = info;
      }

      //! Keys anew from the positions, once halving has used up a gap.
      void renumber() {
        for (int k = m_firstLive; k < m_list.size(); k++) {
          auto found = m_info.find(m_list[k]);
          if (found != m_info.end()) found->second.key = k;
        }
      }

      const QList<ImageOverlap *> &m_list;
      int m_firstLive = 0;   //!< the first position the search has not finished
      double m_margin = 0.0;
      std::unordered_map<const ImageOverlap *, Info> m_info;
      geos::index::strtree::TemplateSTRtree<int> m_tree;
      std::vector<Envelope> m_regions;
      std::vector<std::vector<const ImageOverlap *>> m_members;
      std::vector<const ImageOverlap *> m_loose;
  };

  //! An empty, idle set; continueOnError collects failures instead of ending.
  ImageOverlapSet::ImageOverlapSet(bool continueOnError)
      : p_collectErrors(continueOnError), p_threaded(false), p_nextToWrite(0),
        p_lastFinal(-1), p_listInPlace(false), p_listBytes(0), p_listLost(false),
        p_searchList(nullptr), p_searchIndex(nullptr), p_indexPairs(true),
        p_threadFailed(false),
        p_threadErrorType(0) {
  }

  //! Waits for the set's thread, then destroys the present overlaps.
  ImageOverlapSet::~ImageOverlapSet() {
    wait();
    dropListFile();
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

      // A footprint GEOS cannot even test is as invalid as one it finds so.
      std::unique_ptr<MultiPolygon> polygon;
      bool valid = false;
      try {
        polygon.reset(PolygonTools::MakeMultiPolygon(footprint.Polygons()));
        valid = polygon->isValid();
      }
      catch (geos::util::GEOSException const &) {
      }
      if (!valid) {
        std::string msg = "The image [" + boundaries.Filename(boundaries.SerialNumber(k)) +
                          "] has an invalid footprint";
        throw iException::Message(iException::ProgrammerError, msg, "ImageOverlapSet",
                                  __LINE__);
      }
      std::unique_ptr<MultiPolygon> despiked = despikedOrNull(polygon.get());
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
    // The passes write as the search goes: a serial number that no record can
    // hold is refused before the file is touched.
    for (int k = 0; k < boundaries.Size(); k++) {
      ImageOverlap::CheckWritableSerialNumber(boundaries.SerialNumber(k));
    }
    // Nor may the list replace a cube whose footprint the search reads.
    std::string expanded = Filename(outputFile).Expanded();
    for (int k = 0; k < boundaries.Size(); k++) {
      std::string cube = boundaries.Filename(k);
      if (SameFile(expanded, cube)) {
        throw iException::Message(iException::UserError,
                                  "The overlap list [" + outputFile + "] names the same file [" +
                                  cube + "] as a cube of the search; choose another output "
                                  "file, as writing it would destroy the cube the search reads",
                                  "ImageOverlapSet", __LINE__);
      }
    }
    p_nextToWrite = 0;
    p_lastFinal = -1;
    p_searchList = &boundaries;
    p_threaded = true;
    p_threadFailed = false;
    // The first pass waits for the search: until the search knows that its
    // end will not empty the set, nothing may reach the file.
    p_calculationGate.isOpen = false;

    try {
      FindImageOverlaps(boundaries);

      // At least one pass, even when the search has already ended: a search
      // that found nothing reports "No overlaps were found." there.
      while (true) {
        WriteImageOverlaps(outputFile);
        QMutexLocker locker(&p_listLock);
        if (p_lastFinal == p_overlaps.size()) break;
      }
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
    dropListFile();
    p_listLost = false;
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
    // GEOS would build rings of such vertices and fail deep inside the search.
    for (size_t k = 0; k < serialNumbers.size(); k++) {
      if (!PolygonCoordinates::allFinite(*polygons[k])) {
        throw iException::Message(iException::ProgrammerError,
                                  "The polygon of serial number [" + serialNumbers[k] +
                                  "] has a vertex that is not a finite number",
                                  "ImageOverlapSet", __LINE__);
      }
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
      std::unique_ptr<MultiPolygon> despiked = despikedOrNull(overlap->AreaPolygon());
      if (despiked) overlap->SetPolygon(despiked.get());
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
    if (p_searchIndex != nullptr) p_searchIndex->forget(p_overlaps[index]);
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
   * geometry. A piece of area that is left out because it is not a valid
   * polygon is recorded, naming the entry it was to replace and the entry
   * whose serial numbers it was to carry. knownValid says that the geometry
   * is known to be valid.
   */
  bool ImageOverlapSet::SetPolygon(Geometry *poly, int position, ImageOverlap *sncopy,
                                   bool insert, SerialNumberList *snlist, bool knownValid) {
    std::unique_ptr<MultiPolygon> mp;
    {
      std::unique_ptr<Geometry> owned(poly);
      // A multipolygon that MakeMultiPolygon would copy is taken as it is.
      const MultiPolygon *made = PolygonToolsDetail::AsMultiPolygon(owned.get(), mp);
      knownValid = knownValid && PolygonToolsDetail::KeepsValidity(owned.get(), made);
      if (made == owned.get()) mp.reset(static_cast<MultiPolygon *>(owned.release()));
    }
    position = std::min(position, static_cast<int>(p_overlaps.size()));
    bool valid = knownValid || mp->isValid();
    double area = mp->getArea();
    if (!valid && area >= 1.0e-10) {
      int source = -1;
      if (sncopy != nullptr) {
        // The writer may be emptying the final slots the lookup passes.
        QMutexLocker locker(&p_listLock);
        source = p_overlaps.indexOf(sncopy);
      }
      HandleError(snlist, "A piece of the overlap is not a valid polygon and was left out",
                  insert ? -1 : position, source);
    }
    if (!valid || (!mp->isEmpty() && area < 1.0e-10)) {
      mp.reset(globalFactory.createMultiPolygon().release());
    }
    if (!mp->isEmpty()) {
      std::unique_ptr<MultiPolygon> despiked = despikedOrNull(mp.get(), true);
      if (despiked) mp = std::move(despiked);
    }
    // mp is valid here: step 2 made it so, and a despiked polygon is valid.
    if (!mp->isEmpty() && mp->getArea() <= 1.0e-14) return false;

    if (!insert) {
      p_overlaps[position]->SetPolygon(mp.get());
      if (p_searchIndex != nullptr) p_searchIndex->replaced(p_overlaps[position]);
      if (sncopy != nullptr) AddSerialNumbers(p_overlaps[position], sncopy);
      return true;
    }
    if (mp->isEmpty()) return true;
    ImageOverlap *overlap = new ImageOverlap();
    overlap->SetPolygon(mp.get());
    if (sncopy != nullptr) AddSerialNumbers(overlap, sncopy);
    {
      QMutexLocker locker(&p_listLock);
      p_overlaps.insert(position, overlap);
    }
    if (p_searchIndex != nullptr) p_searchIndex->inserted(position);
    return true;
  }

  /**
   * Compares every entry with every later one, cutting each pair into the
   * parts seen by one of them and the part seen by both, until every area
   * lies in exactly one entry with all of its serial numbers. Pairs whose
   * envelopes lie apart, which could only go on to the next pair, are passed
   * over through the search index.
   */
  void ImageOverlapSet::FindAllOverlaps(SerialNumberList *snlist) {
    if (p_overlaps.size() < 2) {
      markAllFinal();
      return;
    }

    // Whether an entry already final holds two or more serial numbers;
    // folded counts the leading entries checked for it.
    bool sharedFinal = false;
    int folded = 0;
    auto holdsShared = [this](int k) {
      return p_overlaps[k] != nullptr && p_overlaps[k]->SerialCount() >= 2;
    };

    try {
      Progress progress;
      progress.SetText("Calculating Image Overlaps");
      progress.SetMaximumSteps(p_overlaps.size() - 1);
      progress.CheckStatus();

      SearchIndex index(p_overlaps);
      p_searchIndex = &index;
      struct Detach {
        SearchIndex *&held;
        ~Detach() { held = nullptr; }
      } detach{p_searchIndex};

      for (int i = 0; i < p_overlaps.size() - 1; i++) {
        // Entry i - 1 is final from here on: the writer may destroy it, so
        // what the end needs of it is taken now.
        if (i > 0) {
          index.finished(i - 1);
          if (holdsShared(i - 1)) sharedFinal = true;
          folded = i;
        }
        {
          QMutexLocker locker(&p_listLock);
          p_lastFinal = i - 1;
        }
        // The writer is woken only once the end cannot empty the set, so
        // that what the file holds does not depend on when it woke.
        bool endKeepsTheSet = snlist == nullptr || sharedFinal;
        if ((i - 1) % 10 == 0 && (snlist == nullptr || p_overlaps.size() > snlist->Size()) &&
            p_threaded && endKeepsTheSet) {
          openGate();
        }

        // A slot emptied by a write pass holds nothing left to compare.
        if (p_overlaps[i] == nullptr) continue;

        // The later entries entry i is compared with, in list order: every
        // one, or those the index found for it (from the one at position j on).
        bool everyEntry = false;
        std::vector<const ImageOverlap *> neighbours;
        size_t nextNeighbour = 0;
        Envelope searched;
        auto seek = [&](int j) {
          neighbours.clear();
          nextNeighbour = 0;
          if (j >= p_overlaps.size()) return;
          const ImageOverlap *entry = p_overlaps[i];
          everyEntry = !p_indexPairs || index.comparesWithAll(entry) ||
                       !index.holds(p_overlaps[j]);
          if (!everyEntry) {
            neighbours = index.laterNeighbours(entry, index.keyOf(p_overlaps[j]), searched);
          }
        };
        seek(i + 1);

        for (int j = i + 1; j < p_overlaps.size();) {
          if (!everyEntry) {
            if (nextNeighbour == neighbours.size()) break;
            int at = p_overlaps.indexOf(const_cast<ImageOverlap *>(neighbours[nextNeighbour]), j);
            nextNeighbour++;
            if (at < 0) {
              // Not expected: fall back to comparing with every later entry.
              everyEntry = true;
            }
            else {
              j = at;
            }
          }

          const ImageOverlap *entry = p_overlaps[i];
          NextPair next = CompareEntries(i, j, snlist, progress);
          if (next == NextPair::Restart) {
            j = i + 1;
            seek(j);
            continue;
          }
          if (next == NextPair::Next) j++;
          else if (next == NextPair::SkipInserted) j += 2;
          // Entry i only shrinks, but snapping may move it a little outside
          // what was sought for it, and an emptied entry meets other empties.
          if (!everyEntry && p_overlaps[i] == entry && index.outgrew(entry, searched)) seek(j);
        }
        progress.CheckStatus();
      }
    }
    catch (geos::util::GEOSException const &e) {
      markAllFinal();
      throw iException::Message(iException::ProgrammerError,
                                "Unable to find overlap [" + std::string(e.what()) + "]",
                                "ImageOverlapSet", __LINE__);
    }
    catch (...) {
      markAllFinal();
      throw;
    }

    // A search over cubes whose footprints never overlap leaves nothing to
    // list. The entries already final were asked as they became final (a
    // write pass may have taken them since); the others belong to the search.
    if (snlist != nullptr) {
      bool anyShared = sharedFinal;
      for (int k = folded; k < p_overlaps.size() && !anyShared; k++) {
        if (holdsShared(k)) anyShared = true;
      }
      if (!anyShared) {
        QMutexLocker locker(&p_listLock);
        for (ImageOverlap *overlap : p_overlaps) delete overlap;
        p_overlaps.clear();
      }
    }
    markAllFinal();
  }

  /**
   * Processes the pair of entries i and j and says which pair comes next:
   * (i, j + 1), (i, j) again after j was removed, the pairs of i anew after
   * i was removed, or (i, j + 2) past an entry inserted after j.
   */
  ImageOverlapSet::NextPair ImageOverlapSet::CompareEntries(int i, int j,
                                                            SerialNumberList *snlist,
                                                            Progress &progress) {
    NextPair next = NextPair::Next;
    if (p_overlaps[j] == nullptr) return next;
    try {
      const MultiPolygon *a = p_overlaps[i]->AreaPolygon();
      const MultiPolygon *b = p_overlaps[j]->AreaPolygon();

      if (p_overlaps[i]->HasAnySameSerialNumber(*p_overlaps[j])) return NextPair::Next;
      if (sameArea(a, b)) {
        AddSerialNumbers(p_overlaps[i], p_overlaps[j]);
        removeEntry(j);
        return NextPair::Again;
      }
      if (b == nullptr ||
          (p_searchIndex != nullptr ? p_searchIndex->tiny(p_overlaps[j]) : emptyOrTiny(b))) {
        removeEntry(j);
        return NextPair::Again;
      }

      // Polygons that lie apart have no common area: the pair goes on as
      // their empty intersection would have it.
      if (p_indexPairs && p_searchIndex != nullptr &&
          p_searchIndex->apart(p_overlaps[i], p_overlaps[j])) {
        return NextPair::Next;
      }

      // Validity known from the search index spares the overlay and the
      // placements the tests of it.
      auto knownValid = [this](int index) {
        return p_searchIndex != nullptr && p_searchIndex->knownValid(p_overlaps[index]);
      };
      bool aValid = knownValid(i);
      bool oValid = false;
      // A snapped to B, kept for the difference of the same two when B lies in A.
      PolygonToolsDetail::SnappedFirst snapped;
      std::unique_ptr<Geometry> o;
      try {
        o.reset(PolygonToolsDetail::Overlay(a, b, 1, aValid, oValid, &snapped));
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
          next = NextPair::Restart;
        }
        else if (areaA > areaB) {
          HandleError(e, snlist, failed + " The first polygon will be removed.", j, i);
          removeEntry(j);
          next = NextPair::Again;
        }
        else {
          HandleError(e, snlist, failed + " The second polygon will be removed.", j, i);
          removeEntry(i);
          next = NextPair::Restart;
        }
      }

      if (o) {
        if (emptyOrTiny(o.get())) {
          o.reset();
        }
      }

      std::unique_ptr<MultiPolygon> d;
      bool despiked = false;   // a despiked polygon is valid
      if (o) {
        try {
          std::unique_ptr<MultiPolygon> made;
          const MultiPolygon *common = PolygonToolsDetail::AsMultiPolygon(o.get(), made);
          d = despikedKeepingArea(common,
                                  oValid && PolygonToolsDetail::KeepsValidity(o.get(), common));
          despiked = true;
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
        catch (geos::util::GEOSException const &e) {
          HandleError(&e, snlist, "", j, i);
        }
      }

      if (d && !despiked && !d->isValid()) {
        HandleError(snlist, "Intersection produced invalid overlap area", j, i);
        d.reset();
      }
      if (d && emptyOrTiny(d.get())) d.reset();

      // One polygon lies inside the other: the outer entry keeps the part
      // outside the inner one, the inner entry takes the common area and
      // the outer entry's serial numbers.
      auto splitNested = [&](int inner, int outer, const MultiPolygon *innerPolygon,
                             const MultiPolygon *outerPolygon, std::string const &removed,
                             NextPair afterRemoval) {
        std::unique_ptr<Geometry> x;
        bool xValid = false;
        try {
          x.reset(PolygonToolsDetail::Overlay(outerPolygon, innerPolygon, 3, knownValid(outer),
                                              xValid, &snapped));
        }
        catch (iException &e) {
          HandleError(e, snlist, "Differencing overlap polygons failed. The " + removed +
                      " polygon will be removed.", j, i);
          removeEntry(inner);
          next = afterRemoval;
          return;
        }
        SetPolygon(x.release(), outer, nullptr, false, snlist, xValid);
        SetPolygon(d.release(), inner, p_overlaps[outer], false, snlist, true);
      };

      if (d && sameArea(a, d.get())) {
        splitNested(i, j, a, b, "first", NextPair::Restart);
      }
      else if (d && sameArea(b, d.get())) {
        splitNested(j, i, b, a, "second", NextPair::Again);
      }
      else if (d) {
        std::unique_ptr<Geometry> x;
        bool xValid = false;
        try {
          x.reset(PolygonToolsDetail::Overlay(a, d.get(), 3, aValid, xValid));
        }
        catch (iException &) {
          iException::Clear();
          try {
            x.reset(PolygonToolsDetail::Overlay(a, b, 3, aValid, xValid));
          }
          catch (iException &e) {
            HandleError(e, snlist, "Differencing overlap polygons failed", j, i);
          }
        }
        if (x) {
          if (!SetPolygon(x.release(), i, nullptr, false, snlist, xValid)) {
            SetPolygon(globalFactory.createMultiPolygon().release(), i);
          }
          int before = p_overlaps.size();
          SetPolygon(d.release(), j + 1, p_overlaps[i], true, snlist, true);
          if (p_overlaps.size() > before) {
            progress.AddSteps(1);
            next = NextPair::SkipInserted;
          }
        }
      }
    }
    catch (iException &e) {
      HandleError(e, snlist, "Unable to find overlap.", j, i);
    }
    catch (geos::util::IllegalArgumentException const &) {
      HandleError(static_cast<const geos::util::GEOSException *>(nullptr), snlist,
                  "Unable to find overlap", j, i);
    }
    catch (geos::util::GEOSException const &e) {
      HandleError(&e, snlist, "Unable to find overlap", j, i);
    }
    catch (...) {
      HandleError(snlist, "Unknown Error: Unable to find overlap", j, i);
    }
    return next;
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

    try {
      checkWritable();
    }
    catch (...) {
      if (p_threaded) openGate();
      throw;
    }

    // The passes go to a file beside the target, renamed over it once the
    // last entry is in. An entry is handed over (destroyed) only once the
    // pass that wrote it has reached the disk; a failed pass is taken back
    // from the file and its entries stay for the next one.
    bool failed = p_listLost;
    std::vector<int> written;
    int next = p_nextToWrite;
    if (!failed && !p_listFile.empty() && p_listName != expanded) {
      // Another list is half written: its entries are not in this file.
      failed = true;
    }
    else if (!failed && p_listFile.empty()) {
      failed = !startListFile(expanded);
    }
    if (!failed) {
      try {
        std::ofstream out(p_listFile.c_str(), std::ios::out | std::ios::app | std::ios::binary);
        if (!out.is_open()) {
          failed = true;
        }
        else {
          bool wroteAny = p_listBytes > 0;
          for (int k = next;; k++) {
            QMutexLocker locker(&p_listLock);
            if (k > p_lastFinal) break;
            if (k < p_overlaps.size() && p_overlaps[k] != nullptr) {
              ImageOverlap *overlap = p_overlaps[k];
              if (!overlap->AreaPolygon()->isEmpty()) {
                if (wroteAny) out << "\n";
                overlap->Write(out);
                wroteAny = true;
              }
              written.push_back(k);
              next = k + 1;
            }
            else if (k < p_overlaps.size()) {
              next = std::max(next, k + 1);
            }
          }
          out.flush();
          long long end = out.good() ? (long long) out.tellp() : -1;
          out.close();
          if (out.fail() || end < 0) failed = true;
          else p_listBytes = end;
        }
      }
      catch (...) {
        failed = true;
      }

      if (failed) {
        // The records of this pass are taken back; its entries stay.
        if (p_listInPlace || p_nextToWrite > 0) {
          if (::truncate(p_listFile.c_str(), (off_t) p_listBytes) != 0) {}
        }
        else {
          dropListFile();
        }
      }
      else {
        QMutexLocker locker(&p_listLock);
        for (int k : written) {
          delete p_overlaps[k];
          p_overlaps[k] = nullptr;
        }
        p_nextToWrite = next;
        if (p_lastFinal == p_overlaps.size() && p_nextToWrite >= p_overlaps.size()) {
          // The last pass: the list takes the target's place.
          if (!p_listInPlace && ::rename(p_listFile.c_str(), p_listTarget.c_str()) != 0) {
            ::unlink(p_listFile.c_str());
            p_listLost = true;
            failed = true;
          }
          p_listFile.clear();
          p_listName.clear();
          p_listTarget.clear();
          p_listInPlace = false;
          p_listBytes = 0;
        }
      }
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

  /**
   * Makes the file the write passes of a list go to: a new file beside the
   * target, holding what the target holds when earlier passes already went
   * to it (they appended), or, where no file can be made there, the target
   * itself (emptied for a list's first pass). False when neither can be made.
   */
  bool ImageOverlapSet::startListFile(std::string const &name) {
    dropListFile();
    // Through a link, the file it names is replaced; a folder is refused, and
    // a device or a pipe is written as it is. A file a new one renamed over
    // would not stand for (see ReplaceableBeside) is written in place, as is
    // a read-only one, which its opening then refuses.
    std::string target, beside;
    int fd = CreateReplacementBeside(name, target, beside);
    struct stat info;
    const bool found = ::stat(target.c_str(), &info) == 0;
    if (found && S_ISDIR(info.st_mode)) return false;  // no file was made beside a folder
    const bool exists = found && S_ISREG(info.st_mode);
    long long bytes = 0;
    if (fd >= 0) {
      bool copied = true;
      if (p_nextToWrite > 0 && exists) {
        std::ifstream in(target.c_str(), std::ios::in | std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        copied = !in.bad();
        for (size_t done = 0; copied && done < text.size();) {
          ssize_t n = ::write(fd, text.data() + done, text.size() - done);
          if (n <= 0) copied = false;
          else done += (size_t) n;
        }
        bytes = (long long) text.size();
      }
      if (::close(fd) != 0 || !copied) {
        ::unlink(beside.c_str());
        return false;
      }
      p_listFile = beside;
      p_listInPlace = false;
    }
    else {
      int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (p_nextToWrite == 0 ? O_TRUNC : 0);
      fd = ::open(target.c_str(), flags, 0666);
      if (fd < 0) return false;
      struct stat now;
      if (::fstat(fd, &now) == 0) bytes = (long long) now.st_size;
      ::close(fd);
      p_listFile = target;
      p_listInPlace = true;
    }
    p_listName = name;
    p_listTarget = target;
    p_listBytes = bytes;
    return true;
  }

  //! Forgets the list being written; a file made beside its target is removed.
  void ImageOverlapSet::dropListFile() {
    if (!p_listFile.empty() && !p_listInPlace) ::unlink(p_listFile.c_str());
    p_listFile.clear();
    p_listName.clear();
    p_listTarget.clear();
    p_listInPlace = false;
    p_listBytes = 0;
  }

  /**
   * Fails, before the file is opened, when an entry the pass would write has
   * a serial number that no record can hold.
   */
  void ImageOverlapSet::checkWritable() {
    QMutexLocker locker(&p_listLock);
    for (int k = p_nextToWrite; k <= p_lastFinal && k < p_overlaps.size(); k++) {
      ImageOverlap *overlap = p_overlaps[k];
      if (overlap == nullptr || overlap->AreaPolygon()->isEmpty()) continue;
      for (int i = 0; i < overlap->SerialCount(); i++) {
        ImageOverlap::CheckWritableSerialNumber(overlap->SerialAt(i));
      }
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
