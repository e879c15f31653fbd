#ifndef ProcessByBrick_h
#define ProcessByBrick_h

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Process.h"

namespace Orva {
  class Brick;
  class Buffer;

  /**
   * The general walking loop: moves bricks (samples x lines x bands blocks)
   * over cubes and calls a program function once per brick position.
   *
   * Three modes: in place over exactly one cube (input or output), from one
   * input to one output, and over lists of any number of inputs and
   * outputs. Each cube may have its own brick size. The size lists hold an
   * entry 0, the default, and one entry per cube in the order the cubes were
   * added; a list holding only entry 0 covers every cube.
   *
   * With the wrap option on each cube is walked over its own extent and, in
   * the list mode, an input whose bricks run out starts again at its first
   * brick; with it off every cube is walked over the largest extent of all
   * the cubes involved.
   *
   * Besides plain functions, the in-place and one-to-one forms take any
   * function object callable with the same arguments.
   */
  class ProcessByBrick : public Process {
    public:
      ProcessByBrick();
      virtual ~ProcessByBrick();

      void SetInputCube(Cube *inCube);
      Cube *SetInputCube(const std::string &parameter, int requirements = 0);
      Cube *SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                         int requirements = 0);

      void SetBrickSize(int ns, int nl, int nb);
      void SetInputBrickSize(int ns, int nl, int nb);
      void SetInputBrickSize(int ns, int nl, int nb, int cube);
      void SetOutputBrickSize(int ns, int nl, int nb);
      void SetOutputBrickSize(int ns, int nl, int nb, int cube);

      void SetWrap(bool wrap);

      std::vector<int> CalculateMaxDimensions(std::vector<Cube *> cubes) const;

      bool ProcessInPlace(Cube **cube, Brick **bricks);
      int ProcessIO(Brick **ibrick, Brick **obrick);
      int ProcessIOList(std::vector<Buffer *> &ibufs, std::vector<Buffer *> &obufs,
                        std::vector<Brick *> &imgrs, std::vector<Brick *> &omgrs);

      void StartProcess(void funct(Buffer &inout));
      void StartProcess(void funct(Buffer &in, Buffer &out));
      void StartProcess(void funct(std::vector<Buffer *> &in, std::vector<Buffer *> &out));

      //! The in-place loop with a function object taking one Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        runInPlace([&funct](Buffer &b) { funct(b); });
      }

      //! The one-to-one loop with a function object taking an input and an output Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        runIO([&funct](Buffer &in, Buffer &out) { funct(in, out); });
      }

      virtual void EndProcess();

    protected:
      void runInPlace(const std::function<void(Buffer &)> &funct);
      void runIO(const std::function<void(Buffer &, Buffer &)> &funct);
      void runIOList(const std::function<void(std::vector<Buffer *> &,
                                              std::vector<Buffer *> &)> &funct);

    private:
      static void setSizes(std::vector<int> &samples, std::vector<int> &lines,
                           std::vector<int> &bands, int count, int ns, int nl, int nb);
      static void setCubeSize(std::vector<int> &samples, std::vector<int> &lines,
                              std::vector<int> &bands, int count, int ns, int nl, int nb,
                              int cube);
      static void spread(std::vector<int> &sizes, int count, const char *kind);

      void spreadInputSizes();
      void spreadOutputSizes();

      bool p_wrapOption;              //!< Each cube walks its own extent; inputs restart.
      bool p_inputBrickSizeSet;       //!< An input brick size was set for this run.
      bool p_outputBrickSizeSet;      //!< An output brick size was set for this run.

      std::vector<int> p_inputBrickSamples;   //!< Entry 0 the default, then per input.
      std::vector<int> p_inputBrickLines;     //!< Entry 0 the default, then per input.
      std::vector<int> p_inputBrickBands;     //!< Entry 0 the default, then per input.
      std::vector<int> p_outputBrickSamples;  //!< Entry 0 the default, then per output.
      std::vector<int> p_outputBrickLines;    //!< Entry 0 the default, then per output.
      std::vector<int> p_outputBrickBands;    //!< Entry 0 the default, then per output.
  };
}

#endif
