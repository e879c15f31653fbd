#ifndef PvlToken_h
#define PvlToken_h

#include <string>
#include <vector>

namespace Orva {

  //! One token of the stand-alone PVL tokenizer: a key and its values, in the order read.
  class PvlToken {
    public:
      PvlToken();
      PvlToken(std::string const &key);
      ~PvlToken();

      void SetKey(std::string const &key);
      std::string GetKey() const;
      std::string GetKeyUpper() const;

      void AddValue(std::string const &value);
      void ValueClear();
      int ValueSize() const;
      std::string GetValue(int index) const;
      std::string GetValueUpper(int index) const;

    private:
      std::string key;
      std::vector<std::string> value;
  };
}

#endif
