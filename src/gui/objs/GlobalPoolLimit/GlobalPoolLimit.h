#ifndef GlobalPoolLimit_h
#define GlobalPoolLimit_h

namespace Orva {

  /**
   * The maximum thread count of Qt's global thread pool, shared by the
   * control network reads, which hold the pool to one thread while they run,
   * and the other users that set it (the mosaic controller's batches).
   *
   * The reads are counted: the first to begin keeps the limit in force and
   * holds the pool to one thread, and the last to end puts the kept limit
   * back, whatever order they end in. A limit set while reads run is kept
   * instead of taking effect, and comes into force when the last read ends.
   */
  namespace GlobalPoolLimit {
    //! A read begins: the pool runs one thread until every read has ended.
    void beginRead();

    //! A read ends; the last one gives the pool its kept limit back.
    void endRead();

    //! Sets the pool's limit, or keeps it for the end of the reads that run.
    void set(int maxThreadCount);
  }
}

#endif
