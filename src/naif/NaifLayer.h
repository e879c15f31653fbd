#ifndef NaifLayer_h
#define NaifLayer_h

/**
 * Internals shared by the source files of the NAIF toolkit layer (C++ only;
 * callers of the layer use NaifToolkit.h).
 *
 * The shared state of the layer (the kernel pool, the list of loaded kernels
 * and the caches derived from them, the error action and printing settings)
 * is process-wide and guarded by one recursive mutex: every public routine
 * that reads or changes that state holds a NaifLayer::Lock for its whole run,
 * so routines may call each other freely. The error state (the pending error,
 * its messages and the traceback) is each thread's own and needs no lock.
 */

#include <mutex>
#include <string>
#include <vector>

namespace NaifLayer {
  //! The one mutex of the layer's state.
  std::recursive_mutex &stateMutex();

  //! Holds the layer's mutex for the lifetime of the object.
  class Lock {
    public:
      Lock() : m_lock(stateMutex()) {}
    private:
      std::lock_guard<std::recursive_mutex> m_lock;
  };

  /**
   * Records an error of the calling thread unless it has one pending: the
   * short message (cut to 25 characters) and the long message (cut to 1840).
   * Does nothing while an error is pending, so the first error of a chain is
   * the one reported.
   */
  void signalError(std::string const &shortMessage, std::string const &longMessage);

  //! True while the calling thread has an error pending.
  bool errorPending();

  //! The C string of a possibly null argument ("" for null).
  inline std::string text(char const *s) {
    return s ? std::string(s) : std::string();
  }

  /**
   * Copies text into a caller's buffer of lenout characters (terminator
   * included), cutting it to lenout - 1 characters. Nothing is written when
   * the buffer is null or lenout is below 1.
   */
  void copyOut(std::string const &text, int lenout, char *out);

  //! Upper case of the text, with leading and trailing blanks removed.
  std::string upperTrimmed(std::string const &text);

  // ---- Kernel pool (NaifPool.cpp) ----------------------------------------

  //! One assignment of a text kernel: "NAME = values" or "NAME += values".
  struct Assignment {
    std::string name;
    int line = 0;           //!< line of the file where the assignment starts
    bool append = false;
    bool isText = false;
    std::vector<double> numbers;
    std::vector<std::string> strings;
  };

  /**
   * The numeric values of a pool variable. False (and values left empty)
   * when the variable is absent or holds text.
   */
  bool poolNumbers(std::string const &name, std::vector<double> &values);

  /**
   * A number that changes whenever a pool variable may have changed (a text
   * kernel loaded or unloaded, pdpool_c, kclear_c), for caches of values
   * derived from the pool.
   */
  unsigned long poolGeneration();

  //! The string values of a pool variable; false when absent or numeric.
  bool poolStrings(std::string const &name, std::vector<std::string> &values);

  /**
   * Parses a text kernel. On success the assignments are returned in file
   * order; on failure an error naming the file and line is pending and
   * false is returned. Reading takes no size from the file: lines, names and
   * values are bounded, and the whole file is read as a stream.
   */
  bool parseTextKernel(std::string const &path, std::vector<Assignment> &assignments);

  /**
   * A reader of one kind of kernel file. The text-kernel reader is built in;
   * readers of binary kernels register themselves with addKernelReader
   * before their first furnsh_c.
   */
  struct KernelReader {
    virtual ~KernelReader() {}
    //! True when the file whose first bytes are head belongs to this reader.
    virtual bool recognizes(std::string const &head) const = 0;
    /**
     * Loads the file. On success returns true and sets the kernel's type
     * ("SPK", "CK", ...), its source ("" when loaded directly) and handle; on
     * failure leaves an error pending and returns false.
     */
    virtual bool load(std::string const &path, std::string &type, std::string &source,
                      int &handle) = 0;
    //! Releases what load() took for the handle.
    virtual void unload(int handle) = 0;
  };

  //! Adds a reader; the layer owns it from then on. Readers are asked in order.
  void addKernelReader(KernelReader *reader);

  //! The handles of the loaded kernels of one type ("SPK", "CK", ...), in load order.
  std::vector<int> loadedHandles(std::string const &type);

  /**
   * A number that changes whenever the list of loaded kernels changes
   * (furnsh_c, unload_c of a file's last load, kclear_c), for caches of what
   * the loaded files hold.
   */
  unsigned long kernelGeneration();

  // ---- DAF files (NaifDaf.cpp) --------------------------------------------

  //! One array summary of a DAF file: ND doubles and NI integers.
  struct DafSummary {
    std::vector<double> dc;
    std::vector<int> ic;
  };

  /**
   * The summaries of the DAF file loaded under the handle, in file order, or
   * null when no DAF file has that handle. Checked when the file was loaded.
   */
  std::vector<DafSummary> const *dafSummaries(int handle);

  /**
   * Reads the doubles at the addresses begin to end (1-based, inclusive) of
   * a loaded DAF file into data; false with an error pending when the range
   * is not one of the file.
   */
  bool dafRead(int handle, int begin, int end, double *data);

  // ---- Frames (NaifSpk.cpp) -------------------------------------------------

  /**
   * Turns states of one frame into J2000. The inertial frames built into the
   * layer are answered by it; frames defined by kernels are answered by the
   * transformer set with setFrameTransformer.
   */
  struct FrameTransformer {
    virtual ~FrameTransformer() {}
    //! The frame code of a name; false when the name is unknown.
    virtual bool frameCode(std::string const &name, int &code) = 0;
    /**
     * The 6x6 state transformation (row-major) from the frame to J2000 at
     * et. Returns false when none can be made: with an error pending when
     * the frame cannot be used at all; with no error and rotationOnly true
     * when only the rotation (the upper-left 3x3 block) is known.
     */
    virtual bool toJ2000(int frame, double et, double xform[6][6], bool &rotationOnly) = 0;
  };

  //! Sets the transformer of frames that are not built in (the layer owns it).
  void setFrameTransformer(FrameTransformer *transformer);

  //! A new transformer of the frames that loaded kernels define: the one the layer starts with.
  FrameTransformer *newKernelFrames();

  /**
   * The frame code of a name: the built-in inertial frames, then the frame
   * transformer. False when neither knows it.
   */
  bool frameCode(std::string const &name, int &code);

  /**
   * The state transformation from a frame to J2000 at et, as
   * FrameTransformer::toJ2000 gives it; an unknown frame leaves
   * SPICE(UNKNOWNFRAME) pending.
   */
  bool frameToJ2000(int frame, double et, double xform[6][6], bool &rotationOnly);

  // ---- CK pointing (NaifCk.cpp) ---------------------------------------------

  //! The pointing of a CK instrument at one time.
  struct CkPointing {
    double c[3][3];      //!< rotation from the reference frame to the instrument frame
    double av[3];        //!< angular velocity, reference-frame coordinates (when hasRate)
    bool hasRate = false;
    int reference = 0;   //!< the segment's reference frame
  };

  /**
   * The pointing of instrument inst at et from the loaded CK type 3
   * segments, the last loaded file and its last segment first. With
   * needRate only segments with angular velocity serve. Returns false
   * with an error pending when a segment cannot be read; otherwise true,
   * with found telling whether pointing exists.
   */
  bool ckPointing(int inst, double et, bool needRate, CkPointing &pointing, bool &found);

  // ---- Time (NaifTime.cpp) ------------------------------------------------

  /**
   * Reads a calendar date and time of the kernel "@" form (no time system,
   * no leap seconds) as formal seconds past 2000-01-01T12:00:00. False when
   * the text is not such a date.
   */
  bool formalSeconds(std::string const &text, double &seconds);

  /**
   * Converts between terrestrial dynamical time (TDT) and ephemeris time
   * (TDB), both seconds past J2000, with the loaded leap-second kernel's
   * constants. False with an error pending when they are missing.
   */
  bool tdtToTdb(char const *routine, double tdt, double &tdb);
  bool tdbToTdt(char const *routine, double tdb, double &tdt);
}

#endif
