#ifndef ViewportBrickLedger_h
#define ViewportBrickLedger_h

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Orva {
  class Brick;
  class CubeDataThread;

  /**
   * Keeps account, for one cube data thread, of the bricks its viewers have
   * been sent, so that every brick is handed back exactly once even when
   * the buffer or viewport it was meant for is destroyed first.
   *
   * The thread's answers and change notices are recorded as they are
   * emitted (on the data thread). A receiver that handles one removes it;
   * a receiver that goes away hands back what was sent to it and not yet
   * handled, and leaves its requests still in flight to the ledger, which
   * hands their answers back as they come.
   */
  class ViewportBrickLedger {
    public:
      //! The ledger of the thread, made on first use and deleted with the thread.
      static ViewportBrickLedger *of(CubeDataThread *thread);

      void requested(void const *requester);
      void received(void const *requester, const Brick *brick);
      void abandon(void const *requester);

      void addListener(void const *listener);
      void noticeHandled(void const *listener, const Brick *brick);
      void removeListener(void const *listener);

      bool settle(int milliseconds);

    private:
      explicit ViewportBrickLedger(CubeDataThread *thread);
      void answered(void const *requester, int cubeId, const Brick *brick);
      void announced(int cubeId, const Brick *brick);
      void handBack(int cubeId, const Brick *brick);

      struct Account {
        int outstanding = 0;     //!< requests whose answer has not been handled
        bool orphan = false;     //!< the requester is gone
        std::vector<std::pair<int, const Brick *> > sent;  //!< answered, not yet handled
      };

      CubeDataThread *m_thread;
      std::mutex m_mutex;
      std::condition_variable m_settled;
      std::map<void const *, Account> m_accounts;
      std::map<void const *, std::vector<std::pair<int, const Brick *> > > m_listeners;
  };
}

#endif
