#ifndef RegulaFalsi_h
#define RegulaFalsi_h

namespace Orva {
  /**
   * The bracket of a regula-falsi search for the time at which an offset
   * changes sign: the low end holds the negative (smaller) offset, the high
   * end the other. The caller evaluates the offset at next(), gives it to
   * update() and decides when to stop from the distance the end moved.
   */
  class RegulaFalsi {
    public:
      //! The bracket of two probes; the one with the smaller offset (the second on a tie) is low.
      RegulaFalsi(double t0, double f0, double t1, double f1) {
        bool firstLow = f1 > f0;
        m_tLow = firstLow ? t0 : t1;
        m_fLow = firstLow ? f0 : f1;
        m_tHigh = firstLow ? t1 : t0;
        m_fHigh = firstLow ? f1 : f0;
      }

      //! The time where the chord between the ends crosses zero; equal offsets give the low end.
      double next() const {
        if (m_fLow == m_fHigh) return m_tLow;
        return m_tLow + (m_tHigh - m_tLow) * m_fLow / (m_fLow - m_fHigh);
      }

      //! Moves the end on the offset's side (negative: low) to (t, f); returns how far it moved.
      double update(double t, double f) {
        double &end = f < 0.0 ? m_tLow : m_tHigh;
        double moved = t - end;
        end = t;
        (f < 0.0 ? m_fLow : m_fHigh) = f;
        return moved;
      }

    private:
      double m_tLow, m_fLow, m_tHigh, m_fHigh;
  };
}

#endif
