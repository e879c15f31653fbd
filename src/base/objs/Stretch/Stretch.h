#ifndef Stretch_h
#define Stretch_h

#include <string>
#include <utility>
#include <vector>

namespace Orva {
  class Histogram;
  class iString;
  class Pvl;

  /**
   * A piecewise-linear mapping of pixel values.
   *
   * The mapping is given by (input, output) pairs with strictly ascending
   * inputs. Each special pixel class has its own fixed output, and so have
   * valid values below the first pair and above the last. By default special
   * pixels pass through unchanged, values below the pairs become Lrs and
   * values above them Hrs.
   *
   * Pairs have two external forms: the pair text ("input:output" pairs
   * separated by white space) and a PVL group with the keywords Input and
   * Output.
   */
  class Stretch {
    public:
      Stretch();

      void AddPair(double input, double output);
      void CopyPairs(Stretch const &other);
      //! Removes every pair; the seven outputs stay.
      void ClearPairs();
      //! The number of pairs.
      int Pairs() const { return p_pairs; }

      double Input(int index) const;
      double Output(int index) const;

      double Map(double value) const;

      void Parse(std::string const &pairs);
      void Parse(std::string const &pairs, Histogram const *histogram);
      std::pair<double, double> NextPair(iString &text);
      std::string Text() const;

      void Save(Pvl &pvl, std::string const &name) const;
      void Load(Pvl const &pvl, std::string const &name);
      void Save(std::string const &file, std::string const &name) const;
      void Load(std::string const &file, std::string const &name);

      //! Output for the input Null.
      void SetNull(double value) { p_null = value; }
      //! Output for the input Lis.
      void SetLis(double value) { p_lis = value; }
      //! Output for the input Lrs and any other special input.
      void SetLrs(double value) { p_lrs = value; }
      //! Output for the input His.
      void SetHis(double value) { p_his = value; }
      //! Output for the input Hrs.
      void SetHrs(double value) { p_hrs = value; }
      //! Output for valid inputs below the first pair.
      void SetMinimum(double value) { p_minimum = value; }
      //! Output for valid inputs above the last pair.
      void SetMaximum(double value) { p_maximum = value; }

      double GetNull() const { return p_null; }
      double GetLis() const { return p_lis; }
      double GetLrs() const { return p_lrs; }
      double GetHis() const { return p_his; }
      double GetHrs() const { return p_hrs; }
      double GetMinimum() const { return p_minimum; }
      double GetMaximum() const { return p_maximum; }

    private:
      double mapSpecial(double value) const;
      void parsePairs(std::string const &pairs, Histogram const *histogram);
      std::vector<std::string> inputTexts() const;

      std::vector<double> p_input;
      std::vector<double> p_output;
      int p_pairs;
      double p_null;
      double p_lis;
      double p_lrs;
      double p_his;
      double p_hrs;
      double p_minimum;
      double p_maximum;
  };
}

#endif
