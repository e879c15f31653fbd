#include "CubeDataThreadTester.h"

#include <iostream>
#include <string>

#include <QMutexLocker>

#include "Brick.h"
#include "CubeDataThread.h"

namespace Orva {

  /**
   * Starts the tester's own thread, with the priority of the creating
   * thread, and moves the object there so its slots run on it.
   */
  CubeDataThreadTester::CubeDataThreadTester(CubeDataThread *dataThread) : QThread(nullptr),
    m_numBricksReceived(0),
    m_cubeDataThread(dataThread),
    m_started(false),
    m_notifyDone(true),
    m_stopping(false) {
    moveToThread(this);
    start();
  }


  //! Ends the tester's event loop, also one that has not begun yet.
  CubeDataThreadTester::~CubeDataThreadTester() {
    if (!m_started) QThread::yieldCurrentThread();
    m_stopping = true;
    exit(0);
    while (!wait(20)) exit(0);
  }


  void CubeDataThreadTester::run() {
    m_started = true;
    if (!m_stopping) exec();
  }


  //! Connects the requests, hand-backs and replies to the data thread.
  void CubeDataThreadTester::Connect() {
    CubeDataThread *dataThread = static_cast<CubeDataThread *>(m_cubeDataThread);
    connect(this, &CubeDataThreadTester::RequestReadCube, dataThread, &CubeDataThread::ReadCube);
    connect(this, &CubeDataThreadTester::RequestReadWriteCube,
            dataThread, &CubeDataThread::ReadWriteCube);
    connect(this, &CubeDataThreadTester::NotifyDoneWithData,
            dataThread, &CubeDataThread::DoneWithData);
    connect(dataThread, &CubeDataThread::ReadReady, this, &CubeDataThreadTester::ReadBrick);
    connect(dataThread, &CubeDataThread::ReadWriteReady,
            this, &CubeDataThreadTester::ReadWriteBrick);
  }


  void CubeDataThreadTester::printHeader(const char *title, bool blankLine) {
    std::cout << "=============== " << title << " ===============" << std::endl;
    if (blankLine) std::cout << std::endl;
  }


  void CubeDataThreadTester::ReadCubeTest(int cubeId) {
    printHeader("Testing Basic Read", false);
    emit RequestReadCube(cubeId, 1, 1, 2, 2, 1, this);
  }


  void CubeDataThreadTester::ReadCubeTest2(int cubeId1, int cubeId2) {
    printHeader("Testing Multiple Non-Conflicting Cube Reads", false);
    m_notifyDone = false;
    emit RequestReadCube(cubeId1, 1, 1, 3, 2, 1, this);
    emit RequestReadCube(cubeId2, 1, 2, 3, 2, 1, this);
  }


  void CubeDataThreadTester::ReadCubeTest3(int cubeId) {
    printHeader("Testing Exact Overlap Cube Reads", true);
    m_notifyDone = false;
    emit RequestReadCube(cubeId, 1, 2, 2, 2, 1, this);
    emit RequestReadCube(cubeId, 1, 2, 2, 2, 1, this);
  }


  void CubeDataThreadTester::WriteCubeTest(int cubeId) {
    printHeader("Testing Basic R/W", true);
    emit RequestReadWriteCube(cubeId, 1, 1, 2, 2, 1, this);
    emit RequestReadCube(cubeId, 1, 1, 2, 2, 1, this);
  }


  void CubeDataThreadTester::WriteCubeTest2(int cubeId1, int cubeId2) {
    printHeader("Testing Multiple Non-Conflicting Cube R/W", true);
    m_notifyDone = false;
    emit RequestReadWriteCube(cubeId1, 1, 1, 3, 1, 1, this);
    emit RequestReadWriteCube(cubeId2, 1, 1, 3, 1, 1, this);
  }


  /**
   * Two writes of one area: the second waits in the data thread for the
   * first brick, which the tester holds until WriteCubeTest3BreakDeadlock.
   */
  void CubeDataThreadTester::WriteCubeTest3(int cubeId) {
    printHeader("Testing Conflicting Cube R/W", false);
    m_notifyDone = false;
    emit RequestReadWriteCube(cubeId, 1, 1, 3, 1, 1, this);
    emit RequestReadWriteCube(cubeId, 1, 1, 3, 1, 1, this);
  }


  //! Hands back the brick the conflicting-writes scenario holds, once it is held.
  void CubeDataThreadTester::WriteCubeTest3BreakDeadlock() {
    std::cout << "  Breaking Deadlock From Test 3" << std::endl;
    QMutexLocker locker(&m_heldBricksMutex);
    while (m_heldBricks.isEmpty()) {
      locker.unlock();
      QThread::msleep(100);
      locker.relock();
    }
    QPair<int, const Brick *> first = m_heldBricks.first();
    m_heldBricks.clear();
    locker.unlock();

    std::cout << "  Notify done with first brick" << std::endl;
    emit NotifyDoneWithData(first.first, first.second);
  }


  //! Listens to the data thread's change notices, then writes one pixel.
  void CubeDataThreadTester::NotifyChangeTest(int cubeId) {
    printHeader("Testing Change Notification", false);
    CubeDataThread *dataThread = static_cast<CubeDataThread *>(m_cubeDataThread);
    connect(dataThread, &CubeDataThread::BrickChanged, this, &CubeDataThreadTester::BrickChanged);
    dataThread->AddChangeListener();
    emit RequestReadWriteCube(cubeId, 5, 1, 5, 1, 1, this);
  }


  void CubeDataThreadTester::ReadBrick(void *requester, int cubeId, const Orva::Brick *data) {
    std::cout << "  CubeDataThreadTester::ReadBrick" << std::endl;
    std::cout << "    Requester is me? " << (requester == this ? "Yes" : "No") << std::endl;
    if (requester != this) return;

    std::cout << "    Data:" << std::endl;
    printValues(data, 6);
    std::cout << std::endl;

    handBack(cubeId, data);
    m_notifyDone = true;
    m_numBricksReceived++;
  }


  void CubeDataThreadTester::ReadWriteBrick(void *, int cubeId, Orva::Brick *data) {
    std::cout << "  CubeDataThreadTester::ReadWriteBrick" << std::endl;
    std::cout << "    Changing Brick : Index 0 Becoming 5" << std::endl;
    std::cout << std::endl;
    std::cout << "    Old Data: ";
    printValues(data, 6);

    (*data)[0] = 5;

    std::cout << "    New Data: ";
    printValues(data, 6);
    std::cout << std::endl;

    handBack(cubeId, data);
    m_notifyDone = true;
    m_numBricksReceived++;
  }


  void CubeDataThreadTester::BrickChanged(int cubeId, const Orva::Brick *data) {
    std::cout << "  CubeDataThreadTester::BrickChanged" << std::endl;
    std::cout << "    Data:" << std::endl;
    printValues(data, 7);
    m_numBricksReceived++;
    emit NotifyDoneWithData(cubeId, data);
  }


  /**
   * Hands a brick back now, and with it the brick held before, when notify
   * at once is raised; otherwise holds it.
   */
  void CubeDataThreadTester::handBack(int cubeId, const Brick *data) {
    if (!m_notifyDone) {
      QMutexLocker locker(&m_heldBricksMutex);
      m_heldBricks.append(qMakePair(cubeId, data));
      return;
    }

    std::cout << "  Notify done with this brick" << std::endl;
    emit NotifyDoneWithData(cubeId, data);

    QMutexLocker locker(&m_heldBricksMutex);
    if (m_heldBricks.isEmpty()) return;
    QPair<int, const Brick *> first = m_heldBricks.first();
    m_heldBricks.clear();
    locker.unlock();

    std::cout << "  Notify done with first brick" << std::endl;
    emit NotifyDoneWithData(first.first, first.second);
  }


  /**
   * The values of a brick: six blanks before the first, a tab after each
   * but every sixth, which ends the line and indents the next by indent
   * blanks; a line end after the last.
   */
  void CubeDataThreadTester::printValues(const Brick *data, int indent) {
    std::cout << "      ";
    for (int i = 0; i < data->size(); i++) {
      std::cout << (*data)[i];
      if (i == data->size() - 1) std::cout << std::endl;
      else if ((i + 1) % 6 == 0) std::cout << std::endl << std::string(indent, ' ');
      else std::cout << "\t";
    }
  }
}
