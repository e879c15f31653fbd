/*
 * Measures how deeply a geometry text nests before a reader descends into it. wktFits counts open
 * parentheses, while hexWkbFits walks the binary headers with HexWkb, whose geometry method calls
 * itself for members and steps over coordinates without decoding them. The walk stops at the limit
 * it checks, so its own recursion stays shallow.
 */
#include "PolygonNesting.h"

#include <cstdint>

namespace Orva {
  namespace PolygonNesting {

    bool wktFits(std::string const &text) {
      int depth = 0;
      for (char c : text) {
        // The ring adds one level to the geometries: collection, multipolygon, polygon and ring
        // open 4 parentheses, and a fifth one still open inside them is refused.
        if (c == '(' && ++depth > MaxGeometries + 1) return false;
        if (c == ')') depth--;
      }
      return true;
    }

    namespace {
      /**
       * Follows the geometry headers of hexadecimal WKB in the order GEOS
       * reads them: a byte order (0 big-endian, 1 little-endian, any other
       * value keeps the order in force), a type word (ISO 1000s for Z, M and
       * ZM, or the extended flags for Z, M and a spatial reference number),
       * then the coordinates, rings or member geometries.
       */
      class HexWkb {
        public:
          enum class Outcome { Fits, TooDeep, Unreadable };

          explicit HexWkb(std::string const &hex) : m_hex(hex) {}

          Outcome geometry(int depth, bool little) {
            // Tested before anything is read, so a fourth nested geometry is TooDeep whatever its
            // header holds.
            if (depth > MaxGeometries) return Outcome::TooDeep;
            unsigned order;
            if (!byte(order)) return Outcome::Unreadable;
            if (order <= 1) little = order == 1;
            std::uint32_t type;
            if (!word(little, type)) return Outcome::Unreadable;
            unsigned code = type & 0xffffu;
            // Code 3006 splits into kind 6, a multipolygon, and range 3, which means both Z and M.
            unsigned kind = code % 1000, range = code / 1000;
            bool z = (type & 0x80000000u) != 0 || range == 1 || range == 3;
            bool m = (type & 0x40000000u) != 0 || range == 2 || range == 3;
            std::uint32_t count;
            // The reference number is read only to move past it; count merely gives it a place.
            if ((type & 0x20000000u) != 0 && !word(little, count)) return Outcome::Unreadable;
            // Bytes per point: 16 for X and Y, 32 with both Z and M. The 64-bit type also widens
            // count * point below, so a 32-bit count cannot overflow it.
            std::uint64_t point = 8u * (2u + (z ? 1u : 0u) + (m ? 1u : 0u));

            switch (kind) {
              case 1:
                return skip(point) ? Outcome::Fits : Outcome::Unreadable;
              case 2:
                return word(little, count) && skip(count * point) ? Outcome::Fits
                                                                  : Outcome::Unreadable;
              case 3: {
                std::uint32_t rings;
                if (!word(little, rings)) return Outcome::Unreadable;
                for (std::uint32_t r = 0; r < rings; r++) {
                  if (!word(little, count) || !skip(count * point)) return Outcome::Unreadable;
                }
                return Outcome::Fits;
              }
              case 4: case 5: case 6: case 7: {
                if (!word(little, count)) return Outcome::Unreadable;
                // A count far beyond the data does no harm to the running time: each member must
                // read a header, so the loop ends when the text runs out.
                for (std::uint32_t k = 0; k < count; k++) {
                  Outcome member = geometry(depth + 1, little);
                  if (member != Outcome::Fits) return member;
                }
                return Outcome::Fits;
              }
              default:
                return Outcome::Unreadable;
            }
          }

        private:
          static int nibble(char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
          }

          bool byte(unsigned &out) {
            // m_at moves only after a check of what is left, so it never passes the end and this
            // unsigned subtraction cannot wrap.
            if (m_hex.size() - m_at < 2) return false;
            int high = nibble(m_hex[m_at]), low = nibble(m_hex[m_at + 1]);
            if (high < 0 || low < 0) return false;
            out = static_cast<unsigned>(high * 16 + low);
            m_at += 2;
            return true;
          }

          bool word(bool little, std::uint32_t &out) {
            out = 0;
            for (int k = 0; k < 4; k++) {
              unsigned b;
              if (!byte(b)) return false;
              // The bytes 01 00 00 00 give 1 in little-endian order and 16777216 in big-endian
              // order.
              out |= static_cast<std::uint32_t>(b) << (little ? 8 * k : 8 * (3 - k));
            }
            return true;
          }

          bool skip(std::uint64_t bytes) {
            // The remaining digits are halved instead of doubling bytes, so the doubling below
            // happens only once the value is known to fit.
            if (bytes > (m_hex.size() - m_at) / 2) return false;
            m_at += static_cast<std::size_t>(2 * bytes);
            return true;
          }

          std::string const &m_hex;
          std::size_t m_at = 0;
      };

      bool machineIsLittleEndian() {
        std::uint32_t one = 1;
        return *reinterpret_cast<unsigned char const *>(&one) == 1;
      }
    }

    bool hexWkbFits(std::string const &hex) {
      return HexWkb(hex).geometry(1, machineIsLittleEndian()) != HexWkb::Outcome::TooDeep;
    }
  }
}
