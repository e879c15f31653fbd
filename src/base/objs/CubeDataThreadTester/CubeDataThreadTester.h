#ifndef CubeDataThreadTester_h
#define CubeDataThreadTester_h

#include <atomic>

#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>

#include "CubeDataThread.h"

namespace Orva {
  class Brick;

  /**
   * Drives a CubeDataThread from a thread of its own exactly as a viewer
   * does (queued requests, replies, hand-backs, change notices) and prints
   * to standard output what it asks for and what it receives.
   *
   * Each scenario prints its header and emits its requests, with the tester
   * as caller. A brick received is handed back at once, unless the scenario
   * lowered "notify at once": then it is held until the next brick arrives.
   * The conflicting-writes scenario waits for a held brick, which
   * WriteCubeTest3BreakDeadlock hands back from the calling thread.
   */
  class CubeDataThreadTester : public QThread {
      Q_OBJECT

    public:
      CubeDataThreadTester(CubeDataThread *dataThread);
      virtual ~CubeDataThreadTester();

      void Connect();

      void ReadCubeTest(int cubeId);
      void ReadCubeTest2(int cubeId1, int cubeId2);
      void ReadCubeTest3(int cubeId);
      void WriteCubeTest(int cubeId);
      void WriteCubeTest2(int cubeId1, int cubeId2);
      void WriteCubeTest3(int cubeId);
      void WriteCubeTest3BreakDeadlock();
      void NotifyChangeTest(int cubeId);

    signals:
      void RequestReadCube(int cubeId, int startSample, int startLine,
                           int endSample, int endLine, int band, void *caller);
      void RequestReadWriteCube(int cubeId, int startSample, int startLine,
                                int endSample, int endLine, int band, void *caller);
      void NotifyDoneWithData(int cubeId, const Orva::Brick *brickDone);

    public slots:
      void ReadBrick(void *requester, int cubeId, const Orva::Brick *data);
      void ReadWriteBrick(void *requester, int cubeId, Orva::Brick *data);
      void BrickChanged(int cubeId, const Orva::Brick *data);

    protected:
      void run() override;

    private:
      CubeDataThreadTester(const CubeDataThreadTester &) = delete;
      CubeDataThreadTester &operator=(const CubeDataThreadTester &) = delete;

      void handBack(int cubeId, const Brick *data);
      void printHeader(const char *title, bool blankLine);
      static void printValues(const Brick *data, int indent);

      std::atomic<int> m_numBricksReceived;
      QObject *m_cubeDataThread;
      std::atomic<bool> m_started;
      std::atomic<bool> m_notifyDone;
      QList<QPair<int, const Brick *> > m_heldBricks;
      //! Guards m_heldBricks between the tester's thread and the caller's.
      QMutex m_heldBricksMutex;
      std::atomic<bool> m_stopping;
  };
}

#endif
