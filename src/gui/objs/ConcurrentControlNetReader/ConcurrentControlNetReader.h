#ifndef ConcurrentControlNetReader_h
#define ConcurrentControlNetReader_h

#include <QAtomicPointer>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

class QThread;

namespace Orva {
  class ControlNet;
  class ControlNetFileV0002;
  class ControlPoint;
  class ControlPointFileEntryV0002;
  class Distance;

  /**
   * Reads a control network file away from the calling thread and hands the
   * finished network over by networkReadFinished().
   *
   * The file is read into its in-memory file form on the global thread pool;
   * then its point entries are turned into points there and added, in file
   * order, to a new network. From read() until the network is handed over
   * (or the read fails) the global pool is limited to one thread; when the
   * last of the reads that overlap ends, the limit from before the first of
   * them comes back (GlobalPoolLimit).
   *
   * A failure of either step deletes what was read, restores the pool limit
   * and emits networkReadFailed() with the error text instead of
   * networkReadFinished().
   */
  class ConcurrentControlNetReader : public QObject {
      Q_OBJECT

    public:
      ConcurrentControlNetReader();
      ~ConcurrentControlNetReader() override;

      void read(QString filename);

    signals:
      void progressRangeChanged(int, int);
      void progressValueChanged(int);
      void networkReadFinished(ControlNet *);
      void networkReadFailed(QString);

    private slots:
      void startBuildingNetwork();
      void networkBuilt();

    private:
      ConcurrentControlNetReader(ConcurrentControlNetReader const &) = delete;
      ConcurrentControlNetReader &operator=(ConcurrentControlNetReader const &) = delete;

      void fail(QString const &text);
      void finishRead();

      /**
       * The map function of the build step: makes one point of a file entry
       * with the target's radii and moves it, with its measures, to the
       * target thread.
       */
      class NetworkBuilder {
        public:
          typedef ControlPoint *result_type;

          NetworkBuilder(QString targetName, QThread *targetThread);
          NetworkBuilder(NetworkBuilder const &other);
          ~NetworkBuilder();
          NetworkBuilder &operator=(NetworkBuilder other);

          ControlPoint *operator()(ControlPointFileEntryV0002 const &entry) const;
          static void addToNetwork(QAtomicPointer<ControlNet> &network,
                                   ControlPoint *const &point);

          static char const *failureProperty();

        private:
          void swap(NetworkBuilder &other);

          Distance *m_majorAxis;   //!< equatorial radius
          Distance *m_minorAxis;   //!< equatorial radius again
          Distance *m_polarAxis;   //!< polar radius
          QThread *m_targetThread; //!< where every point and measure is moved
      };

      //! The function object of the read step.
      class ReadNetworkFunctor {
        public:
          typedef ControlNetFileV0002 *result_type;

          explicit ReadNetworkFunctor(QString filename);
          ControlNetFileV0002 *operator()() const;

        private:
          QString m_filename;
      };

      QFutureWatcher<ControlNetFileV0002 *> *m_readWatcher;
      QFutureWatcher<QAtomicPointer<ControlNet>> *m_buildWatcher;
      ControlNetFileV0002 *m_fileData; //!< the read step's result while building
      bool m_reading;                  //!< a read runs (from read() to its end)
  };
}

#endif
