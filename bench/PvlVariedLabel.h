/*
 * Grows one string in memory: top-level objects and groups are appended until the size asked for
 * is reached, and these call down to the keyword maker, which picks a kind of value and asks small
 * string makers for its parts. The random choices all come from one 64-bit state that moves on
 * with each draw. The text therefore hangs on the number and order of the draws: one added,
 * dropped or moved changes what comes after it, and with it the input of both the read and the
 * write benchmark.
 */
#ifndef PvlVariedLabel_h
#define PvlVariedLabel_h
// A varied PVL label for the PVL benchmarks, drawn from a seeded generator:
// many small objects and groups (some objects nested), keywords of every
// usual kind (numbers with and without units, times, bare words, quoted
// texts, quoted texts spanning lines, sets, arrays on one line and over
// several, values with units of their own), comment lines above statements,
// block comments and trailing comments. The same seed gives the same text.
#include <cstdint>
#include <string>

namespace OrvaBench {

  // The state is not reset between texts, so a second make() on the same object carries on the
  // sequence and gives a different text.
  class VariedLabel {
    public:
      // The product wraps modulo 2^64, which is well defined for unsigned types; seed 0 starts the
      // state at 1.
      explicit VariedLabel(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}

      //! A document of about the given size, ending with End.
      std::string make(size_t targetBytes) {
        std::string text;
        // The loop stops only after the item that reaches the target, so the text runs over by
        // part of an item; the spare room is there to take that. A target of 0 gives just the End
        // line.
        text.reserve(targetBytes + 8192);
        int item = 0;
        while (text.size() < targetBytes) {
          // Seven in ten top-level items are objects on average. Both kinds share one counter, so
          // object, group, object gives Observation_0 and then Observation_2.
          if (below(10) < 7) object(text, 0, item);
          else group(text, 0, item);
          item++;
        }
        text += "End\n";
        return text;
      }

    private:
      uint64_t next() {
        // splitmix64
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        // Only the copy z is mixed. The state itself moves by a fixed odd step, so it passes
        // through all 2^64 values before it repeats.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
      }
      //! A number from 0 to n - 1.
      unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

      static std::string pad(int indent) { return std::string(static_cast<size_t>(indent), ' '); }

      // Nothing checks n against the list: a count above its length reads past the end, one below
      // it leaves the last words unused. Change a list and its count together.
      std::string pick(char const *const *words, unsigned n) { return words[below(n)]; }

      std::string name() {
        static char const *const names[] = {
          "StartTime", "StopTime", "SpacecraftClockCount", "ExposureDuration", "Samples",
          "Lines", "Bands", "TargetName", "InstrumentId", "FilterName", "Radius",
          "Description", "Note", "Coefficients", "Offsets", "Filters", "Gain", "Mode",
          "ProductId", "Version", "Temperature", "CenterWavelength", "Pixel_Pitch",
          "SolarLongitude", "Emission_Angle", "Kernels", "Units", "Summing", "Dark_Current",
          "Q"
        };
        std::string n = pick(names, 30);
        // About one name in three gets a suffix from _0 to _39. Names are not kept unique, so the
        // same keyword can occur twice in one group or object.
        if (below(3) == 0) n += "_" + std::to_string(below(40));
        return n;
      }

      std::string word() {
        static char const *const words[] = {
          "Mars", "Moon", "Europa", "CLEAR", "RED", "GREEN", "BLUE", "NIR", "TRUE", "FALSE",
          "Null", "Tile", "BandSequential", "Lsb", "UnsignedByte", "Real", "ON", "OFF",
          "planetocentric", "PositiveEast"
        };
        return pick(words, 20);
      }

      // The words hold brackets, commas and a semicolon but no quote mark or comment mark, so the
      // result can stand inside quotes or a comment without ending it early.
      std::string prose(int words) {
        static char const *const texts[] = {
          "the", "image", "was", "taken", "through", "a", "filter", "of", "narrow", "band",
          "with", "long", "exposure", "and", "calibrated", "against", "dark", "frames", "at",
          "low", "gain", "(nominal)", "values,", "per", "pixel;", "see", "notes"
        };
        std::string out;
        for (int i = 0; i < words; i++) {
          if (i > 0) out += ' ';
          out += pick(texts, 27);
        }
        return out;
      }

      std::string number() {
        // Fractions are not padded: a draw of 5 gives .5, not .005. Exponents run from e-00 to
        // e-08.
        switch (below(4)) {
          case 0: return std::to_string(below(100000));
          case 1: return "-" + std::to_string(below(1000)) + "." + std::to_string(below(1000));
          case 2: return std::to_string(below(10)) + "." + std::to_string(below(1000000)) + "e-0" +
                         std::to_string(below(9));
          default: return std::to_string(below(5000)) + "." + std::to_string(below(100));
        }
      }

      std::string unit() {
        static char const *const units[] = {"km", "m", "s", "ms", "degrees", "K", "nm", "pixels"};
        return pick(units, 8);
      }

      std::string time() {
        // The offsets keep each field at its full width and in range: years 2010 to 2024, months
        // 01 to 09, days 10 to 19, hours 10 to 23, minutes and seconds 10 to 59.
        return "20" + std::to_string(10 + below(15)) + "-0" + std::to_string(1 + below(9)) +
               "-1" + std::to_string(below(10)) + "T" + std::to_string(10 + below(14)) + ":" +
               std::to_string(10 + below(50)) + ":" + std::to_string(10 + below(50)) + "." +
               std::to_string(100 + below(900));
      }

      //! Comment lines that stand above a statement, now and then.
      void comments(std::string &text, int indent) {
        // Draws 3 to 11 add nothing, so about three statements in four have no comment above them.
        unsigned r = below(12);
        if (r == 0) {
          text += pad(indent) + "# " + prose(3 + static_cast<int>(below(6))) + "\n";
        }
        else if (r == 1) {
          text += pad(indent) + "/* " + prose(4) + " */\n";
        }
        else if (r == 2) {
          // The three extra spaces put the second line under the first word of the comment.
          text += pad(indent) + "/* " + prose(5) + "\n" + pad(indent) + "   " + prose(3) + " */\n";
        }
      }

      //! One keyword statement with its line end.
      void keyword(std::string &text, int indent) {
        comments(text, indent);
        std::string line = pad(indent) + name() + " = ";
        // Taken before the value is added, this is where its opening quote or bracket will stand.
        // Further lines are padded one more, to line up with the first character inside: two
        // spaces and "Gain = " make 9, so they start after 10 spaces.
        const int column = static_cast<int>(line.size());
        unsigned kind = below(20);
        // The number of case labels is the weight of a kind: a plain number comes 3 times in 20, a
        // set once. The default takes only the draw 19.
        switch (kind) {
          case 0: case 1: case 2:
            line += number();
            break;
          case 3: case 4:
            line += number() + " <" + unit() + ">";
            break;
          case 5: case 6:
            line += time();
            break;
          case 7: case 8:
            line += word();
            break;
          case 9:
            line += "\"" + prose(2 + static_cast<int>(below(8))) + "\"";
            break;
          case 10:
            line += "'" + prose(2 + static_cast<int>(below(4))) + "'";
            break;
          case 11: case 12: {
            // Quoted text over several lines.
            char quote = below(4) == 0 ? '\'' : '"';
            line += quote;
            int lines = 2 + static_cast<int>(below(4));
            // Two to five lines of four to ten words; the quote is closed only after the last one.
            for (int l = 0; l < lines; l++) {
              if (l > 0) line += "\n" + pad(column + 1);
              line += prose(4 + static_cast<int>(below(7)));
            }
            line += quote;
            break;
          }
          case 13: {
            // A set.
            line += "{";
            int n = 1 + static_cast<int>(below(5));
            for (int i = 0; i < n; i++) {
              if (i > 0) line += ", ";
              line += below(3) == 0 ? "\"" + prose(2) + "\"" : word();
            }
            line += "}";
            break;
          }
          case 14: case 15: {
            // An array of numbers, over several lines when long, with a unit for all.
            line += "(";
            // The inner draw picks the range first: one array in four has 2 to 41 values, the
            // others 2 to 9.
            int n = 2 + static_cast<int>(below(below(4) == 0 ? 40 : 8));
            for (int i = 0; i < n; i++) {
              // A line takes six values: with nine, the break comes before index 6 and three stand
              // on the second line.
              if (i > 0) line += (i % 6 == 0) ? ",\n" + pad(column + 1) : ", ";
              line += number();
            }
            line += ")";
            if (below(2) == 0) line += " <" + unit() + ">";
            break;
          }
          case 16: {
            // Values with units of their own.
            line += "(";
            int n = 2 + static_cast<int>(below(3));
            for (int i = 0; i < n; i++) {
              if (i > 0) line += ", ";
              line += number() + " <" + unit() + ">";
            }
            line += ")";
            break;
          }
          case 17: {
            // Quoted texts in an array.
            line += "(";
            int n = 2 + static_cast<int>(below(4));
            for (int i = 0; i < n; i++) {
              if (i > 0) line += ", ";
              line += "\"" + prose(1 + static_cast<int>(below(3))) + "\"";
            }
            line += ")";
            break;
          }
          case 18:
            // This comment runs to the end of the line, so nothing but the line end may be added
            // after it.
            line += number() + " # " + prose(2);
            break;
          default:
            line += "\"" + word() + "-" + word() + "\"";
            break;
        }
        text += line;
        text += '\n';
      }

      void group(std::string &text, int indent, int number) {
        comments(text, indent);
        // Top-level numbers wrap at 97, so item 100 is named with _3 and names recur through the
        // document.
        text += pad(indent) + "Group = " + (below(2) ? "Group_" : "Settings_") +
                std::to_string(number % 97) + "\n";
        // One to six keywords, so a group is never empty.
        int keywords = 1 + static_cast<int>(below(6));
        for (int k = 0; k < keywords; k++) keyword(text, indent + 2);
        text += pad(indent) + "End_Group\n";
      }

      void object(std::string &text, int indent, int number) {
        comments(text, indent);
        text += pad(indent) + "Object = " + (indent == 0 ? "Observation_" : "Part_") +
                std::to_string(number) + "\n";
        // May be 0; with no nested object and no group either, the object holds no statements at
        // all.
        int keywords = static_cast<int>(below(5));
        for (int k = 0; k < keywords; k++) keyword(text, indent + 2);
        // This bounds the recursion: indent grows by 2 a level, so objects at 0 and 2 may nest
        // others and those at 4 may not, which makes three levels at the deepest.
        if (indent < 4 && below(3) == 0) {
          int nested = 1 + static_cast<int>(below(2));
          for (int n = 0; n < nested; n++) {
            text += "\n";
            // The index starts at 0 again in each parent, so Part_0 occurs many times in a
            // document.
            object(text, indent + 2, n);
          }
        }
        int groups = static_cast<int>(below(4));
        for (int g = 0; g < groups; g++) {
          text += "\n";
          group(text, indent + 2, g);
        }
        text += pad(indent) + "End_Object\n\n";
      }

      uint64_t m_state;
  };

  //! The varied label of the PVL benchmarks: about 20 MB, seed 1.
  inline std::string variedLabel(size_t targetBytes = 20 * 1000 * 1000, uint64_t seed = 1) {
    // Each call starts a new generator, so callers with the same arguments start from the same
    // state.
    return VariedLabel(seed).make(targetBytes);
  }
}

#endif
