#ifndef ImageOverlap_h
#define ImageOverlap_h

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Orva {

  /**
   * One overlap area: a longitude/latitude multipolygon and the serial numbers
   * of the cubes whose footprints cover exactly that area. Its text record is
   * the serial numbers joined by "," on one line, then the polygon as
   * hexadecimal WKB with no line end after it. The record has no quoting, so
   * a serial number that is empty or holds a "," or a line end ("\n") cannot
   * be written: it would read back as other serial numbers.
   */
  class ImageOverlap {
    public:
      ImageOverlap();
      ImageOverlap(std::string serialNumber, geos::geom::MultiPolygon &polygon);
      explicit ImageOverlap(std::istream &inputStream);
      virtual ~ImageOverlap();

      ImageOverlap(ImageOverlap const &) = delete;
      ImageOverlap &operator=(ImageOverlap const &) = delete;

      virtual void SetPolygon(const geos::geom::MultiPolygon &polygon);
      virtual void SetPolygon(const geos::geom::MultiPolygon *polygon);
      virtual double Area();

      void Add(std::string &serialNumber);
      bool HasSerialNumber(std::string &serialNumber) const;
      bool HasAnySameSerialNumber(ImageOverlap &other) const;
      void Write(std::ostream &outputStream);
      static void CheckWritableSerialNumber(const std::string &serialNumber);

      int SerialCount() const { return static_cast<int>(p_serialList.size()); }
      std::string SerialAt(int index) const { return p_serialList[index]; }
      const geos::geom::MultiPolygon *AreaPolygon() const { return p_overlapArea; }

    protected:
      void Init();

    private:
      std::vector<std::string> p_serialList;
      geos::geom::MultiPolygon *p_overlapArea;
  };
}

#endif
