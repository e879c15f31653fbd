#ifndef Process_h
#define Process_h

#include <map>
#include <string>
#include <vector>

namespace Orva {
  class Cube;
  class DidoDidributeInput;
  class DidoDidributeOutput;
  class Progress;
  class Statistics;

  //! Requirement bits of Process::SetInputCube, combined with "|".
  //! Lines, samples and bands equal the first input's.
  const int RequireSameSize = 0x01;
  //! Lines and samples equal the first input's.
  const int RequireSameSpatialSize = 0x02;
  //! Exactly one band (tested on the first input too).
  const int RequireOneBand = 0x10;
  //! The band count equals the first input's or is 1.
  const int RequireBandsMatchOrOne = 0x20;
  //! The cube is opened read-write instead of read-only.
  const int OpenReadWrite = 0x40;
  //! Each of lines, samples and bands equals the first input's or is 1;
  //! once a first input exists it replaces every other size bit.
  const int RequireEachMatchOrOne = 0x80;

  /**
   * The base of every processing loop over cubes.
   *
   * A process owns the cubes a program works on: inputs opened by file name
   * or by program parameter (with the band selection of the input attribute
   * and size requirements against the first input), and outputs created by
   * file name or by parameter. A new output gets, from the first input, the
   * groups of its OrvaCube object, its NaifKeywords object, its Table and
   * Polygon blobs and its original label, each as the propagation switches
   * allow, and then this run's history entry.
   *
   * Derived processes add the walking loops (StartProcess). EndProcess()
   * closes and deletes every cube; the destructor does the same when the
   * program did not.
   */
  class Process {
    public:
      Process();
      virtual ~Process();

      virtual void EndProcess();

      void SetInputCube(Cube *inCube);
      Cube *SetInputCube(const std::string &parameter, const int requirements = 0);
      Cube *SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                         int requirements = 0);

      Cube *SetOutputCube(const std::string &parameter);
      Cube *SetOutputCube(const std::string &parameter, const int ns, const int nl,
                          const int nb = 1);
      Cube *SetOutputCube(const std::string &fname, const DidoDidributeOutput &att,
                          const int ns, const int nl, const int nb = 1);

      void PropagateLabels(const bool prop);
      void PropagateLabels(const std::string &cube);
      //! A file name given as a literal, which would otherwise convert to bool.
      void PropagateLabels(const char *cube) {
        PropagateLabels(std::string(cube));
      }
      void PropagateTables(const bool prop);
      void PropagatePolygons(const bool prop);
      void PropagateHistory(const bool prop);
      void PropagateOriginalLabel(const bool prop);

      void WriteHistory(Cube &cube);

      void CalculateStatistics();

      std::string MissionData(const std::string &mission, const std::string &file,
                              bool highestVersion = false);

      void ClearInputCubes();
      void ClearOutputCubes();

      //! Per input cube (input order) one Statistics per band, from CalculateStatistics().
      const std::vector< std::vector<Statistics *> > &BandStatistics() const {
        return p_bandStats;
      }
      //! Per input cube one Statistics over all its bands, from CalculateStatistics().
      const std::vector<Statistics *> &CubeStatistics() const {
        return p_cubeStats;
      }

      //! The process's own progress, which every walking loop drives.
      Progress *GetProgress() {
        return p_progress;
      }

    protected:
      Progress *p_progress;           //!< Owned; created with the text "Working".

      bool p_propagateLabels;         //!< Copy the first input's label groups.
      bool p_propagateTables;         //!< Copy the first input's Table blobs.
      bool p_propagatePolygons;       //!< Copy the first input's Polygon blobs.
      bool p_propagateHistory;        //!< Write this run's history entry.
      bool p_propagateOriginalLabel;  //!< Copy the first input's original label.

      //! Owned; per input cube one Statistics per band.
      std::vector< std::vector<Statistics *> > p_bandStats;
      //! Owned; per input cube one Statistics over all bands.
      std::vector<Statistics *> p_cubeStats;

      std::vector<Cube *> p_inputCubes;   //!< Owned; the first entry is the first input.
      std::vector<Cube *> p_outputCubes;  //!< Owned; in the order created.
      //! Files other than cubes that the run reads (an imported file); no output may be one.
      std::vector<std::string> p_inputFiles;

      void RefuseInputAsOutput(const std::vector<std::string> &outputFiles,
                               const std::string &output) const;
      void RefuseSecondOutput(const std::vector<std::string> &outputFiles,
                              const std::string &output) const;
      static std::vector<std::string> CubeFiles(Cube &cube);
      static std::vector<std::string> CubeFiles(const std::string &name);

    private:
      Process(const Process &other);
      Process &operator=(const Process &other);

      Cube *openInput(const std::string &fname, const DidoDidributeInput &att, int requirements,
                      const std::string &parameter);
      Cube *createOutput(const std::string &fname, const DidoDidributeOutput &att, int ns,
                         int nl, int nb, const std::string &parameter);
      void refuseOutputAsInput(const std::vector<std::string> &inputFiles,
                               const std::string &parameter) const;
      static Cube *sharing(const std::string &file, const std::vector<Cube *> &cubes,
                           std::string &shared);
      std::string nameOf(const Cube *cube) const;
      void forget(const std::vector<Cube *> &cubes);
      void checkRequirements(Cube *cube, const std::string &fname, int requirements) const;
      void propagate(Cube *cube);
      static void copyBlobs(Cube *from, Cube *to, const std::string &type);
      static void closeAll(std::vector<Cube *> &cubes);

      //! The parameter that named each cube opened or created by parameter.
      std::map<const Cube *, std::string> p_cubeParameters;
  };
}

#endif
