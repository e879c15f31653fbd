#ifndef PvlTokenizer_h
#define PvlTokenizer_h

#include <istream>
#include <string>
#include <vector>

#include "PvlToken.h"

namespace Orva {

  /**
   * Cuts PVL-like text into a flat list of tokens (a key with its values), with
   * comments kept as tokens of their own under the key "_COMMENT_". It knows
   * nothing of groups, objects, units or continuation lines.
   */
  class PvlTokenizer {
    public:
      PvlTokenizer();
      ~PvlTokenizer();

      void Load(std::istream &stream, std::string const &terminator = "END");
      void Clear();
      std::vector<PvlToken> &GetTokenList();

    private:
      bool SkipWhiteSpace(std::istream &stream);
      std::string ReadComment(std::istream &stream);
      std::string ReadToken(std::istream &stream);
      std::string ReadToDoubleQuote(std::istream &stream);
      std::string ReadToSingleQuote(std::istream &stream);
      std::string ReadToParen(std::istream &stream);
      std::string ReadToBrace(std::istream &stream);
      void ParseCommaList(PvlToken &token, std::string const &text);
      void ValidateCharacter(int c);

      template <typename Stop>
      std::string readUntil(std::istream &stream, Stop stop);
      std::string readToQuote(std::istream &stream, char quote);
      std::string readToClose(std::istream &stream, char open, char close);

      std::vector<PvlToken> tokens;
  };
}

#endif
