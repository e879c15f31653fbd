#ifndef RandomText_h
#define RandomText_h

#include <random>
#include <string>

namespace OrvaTest {

  /**
   * Seeded random choices for test generators: a number below n, and a text
   * of characters drawn from an alphabet. The same seed gives the same texts.
   */
  class RandomText {
    public:
      explicit RandomText(unsigned seed) : m_random(seed) {}

      //! A number from 0 to n - 1.
      int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

      //! minLength to maxLength characters of the alphabet.
      std::string from(std::string const &alphabet, int minLength, int maxLength) {
        int length = minLength + pick(maxLength - minLength + 1);
        std::string text;
        for (int i = 0; i < length; i++) text += alphabet[pick(static_cast<int>(alphabet.size()))];
        return text;
      }

    private:
      std::mt19937 m_random;
  };
}

#endif
