#ifndef DidoDidributeInput_h
#define DidoDidributeInput_h

#include <iosfwd>
#include <string>
#include <vector>

#include "DidoDidribute.h"

namespace Orva {

  /**
   * The attributes of an input cube name: the band selection written after
   * the first "+", for example in.cub+2,4-6 or in.cub+red.
   *
   * Tokens are separated by ","; a token with a "-" is a range of band
   * numbers that is expanded to every band from the first to the last
   * (counting down when the last is smaller). Any other token is kept as a
   * band number or band name; whether it exists is decided by the cube.
   * Order is kept and duplicates are allowed.
   */
  class DidoDidributeInput : public DidoDidribute {
    public:
      DidoDidributeInput();
      DidoDidributeInput(const iString &name);
      virtual ~DidoDidributeInput();

      void Set(const std::string &att);
      void Reset();

      std::vector<std::string> Bands() const;
      void Bands(const std::string &att);
      void Bands(const std::vector<std::string> &bands);
      std::string BandsStr() const;

      virtual void Write(std::ostream &os) const;
      virtual void Write(std::string &att) const;
      virtual void Write(Pvl &pvl) const;

    private:
      void parse(const std::string &att);

      std::vector<std::string> p_bands;  //!< The selected bands, in order.
  };
}

#endif
